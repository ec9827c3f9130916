/*
 * Turns the text of a table file into rows with a state machine that reads one character at a
 * time. Both constructors end in Parse, which collects characters into a field, fields into a row
 * and rows into the table, then lets setHeader link the rows to the header. Syntax errors do not
 * throw: the first one is kept as text and stops the reading, so callers have to ask for it.
 */
#include "ui/kit/CSVParser.h"

#include <stdexcept>

#include "engine/base/Log.h"
#include "util/FileHelpers.h"

namespace CSVParser {

namespace {

const char* const kEmptyLine = "语法错误：有空行";
const char* const kBadEscape = "语法错误： 转义字符 \" 不能完成转义 或 引号字段结尾引号没有紧贴字段分隔符";
const char* const kBareCarriageReturn = "语法错误： 行分隔用了回车 \\r。但未使用回车换行 \\r\\n ";
const char* const kOpenQuote = "语法错误： 引号字段未闭合";
const char* const kNoRow = "can't return this row (doesn't exist)";

// What has just been read decides what may follow. kQuoteInQuoted is the undecided case: the quote
// either closed the field or is the first of a doubled pair. kAfterCr accepts nothing but LF.
enum State {
    kRowStart = 0,
    kUnquoted = 1,
    kQuoted = 2,
    kAfterComma = 3,
    kQuoteInQuoted = 4,
    kAfterCr = 5,
    kError = 6
};

}  // namespace

Csv::Csv(const std::string& path) {
    std::string text;
    // The result can be ignored: on failure the text stays empty, and Parse then logs that and
    // leaves the table without rows.
    Load(path, text);
    Parse(text);
}

Csv::Csv(unsigned char* data, unsigned long length) {
    // Null becomes an empty text, since building a std::string from a null pointer and a length is
    // not allowed.
    Parse(data ? std::string(reinterpret_cast<const char*>(data), length) : std::string());
}

Csv::~Csv() {
    engine::log(engine::LogLevel::Info, "Csv delloc");
}

bool Csv::Load(const std::string& path, std::string& text) {
    const std::string read = readBteaFile(path, path.find(".bin") != std::string::npos);
    if (read.empty()) return false;
    text = read;
    return true;
}

void Csv::Parse(const std::string& text) {
    if (text.empty()) {
        engine::log(engine::LogLevel::Info, "Csv::Load Parse file text is empty");
        return;
    }
    int state = kRowStart;
    Row row;
    std::string field;
    auto fail = [&](const char* why) {
        error_ = why;
        state = kError;
    };
    auto endField = [&] {
        row.push(field);
        field.clear();
    };
    for (std::size_t i = 0; i < text.size() && state != kError; ++i) {
        const char c = text[i];
        switch (state) {
            case kRowStart:
                if (c == '"')
                    state = kQuoted;
                else if (c == ',') {
                    // A leading comma closes an empty first field: ,b gives "" and b.
                    endField();
                    state = kAfterComma;
                } else if (c == '\r' || c == '\n')
                    fail(kEmptyLine);
                else {
                    field += c;
                    state = kUnquoted;
                }
                break;
            case kUnquoted:
                // A quote has no special meaning once a field has begun without one, so a"b is
                // kept as it stands.
                if (c == ',') {
                    endField();
                    state = kAfterComma;
                } else if (c == '\r') {
                    endField();
                    state = kAfterCr;
                } else
                    field += c;
                break;
            case kQuoted:
                if (c == '"')
                    state = kQuoteInQuoted;
                else
                    field += c;
                break;
            case kAfterComma:
                if (c == ',')
                    endField();
                else if (c == '"') {
                    field.clear();
                    state = kQuoted;
                } else if (c == '\r') {
                    // A comma always promises another field, so a, followed by CR LF gives a and
                    // "".
                    endField();
                    state = kAfterCr;
                } else {
                    field += c;
                    state = kUnquoted;
                }
                break;
            case kQuoteInQuoted:
                if (c == ',') {
                    endField();
                    state = kAfterComma;
                } else if (c == '\r') {
                    endField();
                    state = kAfterCr;
                } else if (c == '"') {
                    // The second quote of a pair adds one quote and returns to the quoted field:
                    // "a""b" reads as a"b.
                    field += '"';
                    state = kQuoted;
                } else
                    fail(kBadEscape);
                break;
            case kAfterCr:
                if (c == '\n') {
                    rows_.push_back(std::move(row));
                    // A moved-from row has no guaranteed content, so the next one starts from a
                    // fresh Row.
                    row = Row();
                    field.clear();
                    state = kRowStart;
                } else {
                    fail(kBareCarriageReturn);
                }
                break;
        }
    }
    switch (state) {
        case kError:
            // Rows completed before the error stay in the table, but the header is not set and
            // their header pointers stay null.
            return;
        case kQuoted:
            // The unfinished row is dropped; the rows before it still get their header.
            error_ = kOpenQuote;
            break;
        case kAfterComma:
        case kUnquoted:
        case kQuoteInQuoted:
            // The last row may end without CR LF, so its open field and the row are closed here. A
            // text that does end with CR LF stops in kRowStart and adds no empty row.
            endField();
            rows_.push_back(std::move(row));
            break;
        default:
            break;
    }
    setHeader();
}

void Csv::setHeader() {
    // A text whose first row never completed has no header.
    header_ = rows_.empty() ? std::vector<std::string>() : rows_.front().values();
    // The rows point into this table's own member, so the pointers hold only as long as the Csv
    // lives. The header row itself also stays in the table as row 0.
    for (Row& row : rows_) row.setHeader(&header_);
}

Row& Csv::operator[](unsigned int i) {
    if (i >= rows_.size()) throw std::out_of_range(kNoRow);
    return rows_[i];
}

}  // namespace CSVParser
