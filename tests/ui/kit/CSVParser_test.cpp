/*
 * Feeds text to the CSV parser from memory and from saved files, then checks the rows, header and
 * error message that come out. One loop runs a table of inputs; the other tests cover what a table
 * entry cannot hold, namely the exception for a missing row, the log lines and enciphered files.
 * In-memory text goes in through parse(), and rowsOf() turns a parsed Csv into nested vectors that
 * compare with ==.
 */
#include "ui/kit/CSVParser.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/SaveDirFixture.h"
#include "util/FileHelpers.h"
#include "util/Keys.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows rowsOf(CSVParser::Csv& csv) {
    Rows rows;
    for (unsigned i = 0; i < csv.rowCount(); ++i) rows.push_back(csv[i].values());
    return rows;
}

// The byte buffer dies when this returns, so the Csv must have copied whatever it still needs by
// then.
CSVParser::Csv parse(const std::string& text) {
    std::vector<unsigned char> bytes(text.begin(), text.end());
    return CSVParser::Csv(bytes.data(), bytes.size());
}

struct Case {
    const char* name;
    std::string text;
    Rows rows;
    std::vector<std::string> header;
    std::string error;
};

// An error keeps the rows completed before it. Whether the header is set depends on where parsing
// stops: the empty line inside leaves the row {"a"} without a header, while a quote still open at
// the end of the text gives both the row and the header a,b.
const std::vector<Case> kCases = {
    {"quoted comma and CRLF rows", "a,b\r\n1,\"x,y\"\r\n", {{"a", "b"}, {"1", "x,y"}}, {"a", "b"}, ""},
    {"doubled quote stands for one", "q\r\n\"say \"\"hi\"\"\"\r\n", {{"q"}, {"say \"hi\""}}, {"q"}, ""},
    {"last row without CRLF", "a,b\r\n1,2", {{"a", "b"}, {"1", "2"}}, {"a", "b"}, ""},
    {"trailing comma gives an empty field", "a,\r\n", {{"a", ""}}, {"a", ""}, ""},
    {"leading comma and empty fields", ",,x\r\n", {{"", "", "x"}}, {"", "", "x"}, ""},
    {"bare LF stays text", "a\nb,c\r\n", {{"a\nb", "c"}}, {"a\nb", "c"}, ""},
    {"quoted field holds CR LF", "\"l1\r\nl2\",z\r\n", {{"l1\r\nl2", "z"}}, {"l1\r\nl2", "z"}, ""},
    {"starts with LF", "\na,b\r\n", {}, {}, "语法错误：有空行"},
    {"empty line inside", "a\r\n\r\nb\r\n", {{"a"}}, {}, "语法错误：有空行"},
    {"open quote at the end", "a,b\r\n1,\"x", {{"a", "b"}}, {"a", "b"}, "语法错误： 引号字段未闭合"},
    {"text after a closing quote",
     "\"a\"b\r\n",
     {},
     {},
     "语法错误： 转义字符 \" 不能完成转义 或 引号字段结尾引号没有紧贴字段分隔符"},
    {"CR without LF", "a\rb\r\n", {}, {}, "语法错误： 行分隔用了回车 \\r。但未使用回车换行 \\r\\n "},
    {"first row never completes", "\"open", {}, {}, "语法错误： 引号字段未闭合"},
};

class CsvTest : public testing_support::SaveDirTest {};

}  // namespace

TEST_F(CsvTest, ParsesTheCasesOfTheTable) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        CSVParser::Csv csv = parse(c.text);
        EXPECT_EQ(rowsOf(csv), c.rows);
        EXPECT_EQ(csv.getHeader(), c.header);
        EXPECT_EQ(csv.getError(), c.error);
        // A syntax error in the middle ends parsing before any header is set.
        const bool headed = !c.header.empty();
        // Rows refer to the header vector inside the Csv, so the address is compared and not the
        // contents.
        for (unsigned i = 0; i < csv.rowCount(); ++i)
            EXPECT_EQ(csv[i].getHeader(), headed ? &csv.getHeader() : nullptr);
    }
}

TEST_F(CsvTest, RowPastTheEndThrowsOutOfRange) {
    CSVParser::Csv csv = parse("a\r\n");
    EXPECT_EQ(csv[0][0], "a");
    try {
        // With one row, index 1 is the first one past the end.
        csv[1];
        FAIL() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "can't return this row (doesn't exist)");
    }
}

TEST_F(CsvTest, EmptyTextLogsAndDestructionLogs) {
    {
        // The inner scope ends the object's life, so the destructor's log line can be checked as
        // absent before it and present after it.
        CSVParser::Csv csv = parse("");
        EXPECT_EQ(csv.rowCount(), 0u);
        EXPECT_TRUE(logs().mentions("Csv::Load Parse file text is empty"));
        EXPECT_FALSE(logs().mentions("Csv delloc"));
    }
    EXPECT_TRUE(logs().mentions("Csv delloc"));
}

TEST_F(CsvTest, EncipheredBinFileParsesLikeItsText) {
    // The key is installed first because both the enciphering save and the later load of the .bin
    // file depend on it.
    keys::installBteaKeyText("csv-test-key-123");
    const std::string text = "id,name\r\n7,\"a,b\"\r\n";
    ASSERT_TRUE(saveBteaFile("tables/hero.bin", text, true));
    ASSERT_TRUE(saveBteaFile("tables/hero.csv", text, false));
    CSVParser::Csv enciphered("tables/hero.bin");
    CSVParser::Csv plain("tables/hero.csv");
    EXPECT_EQ(rowsOf(enciphered), (Rows{{"id", "name"}, {"7", "a,b"}}));
    EXPECT_EQ(rowsOf(plain), rowsOf(enciphered));
    // The enciphered file does not read as text.
    EXPECT_NE(data.read("tables/hero.bin").substr(0, 7), "id,name");
}

TEST_F(CsvTest, MissingFileParsesNothing) {
    CSVParser::Csv csv("tables/none.bin");
    EXPECT_EQ(csv.rowCount(), 0u);
    EXPECT_TRUE(logs().mentions("Csv::Load Parse file text is empty"));
}
