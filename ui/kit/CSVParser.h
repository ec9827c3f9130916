#pragma once

#include <string>
#include <vector>

// A small CSV reader for plain or enciphered table files. Rows end with CR LF only (a bare LF inside an
// unquoted field stays text); quoted fields may hold commas, CR, LF and doubled quotes.
namespace CSVParser {

class Row {
public:
    explicit Row(const std::vector<std::string>* header = nullptr) : header_(header) {}

    void setHeader(const std::vector<std::string>* header) { header_ = header; }
    const std::vector<std::string>* getHeader() const { return header_; }
    void push(const std::string& value) { values_.push_back(value); }
    std::size_t size() const { return values_.size(); }
    const std::string& operator[](std::size_t i) const { return values_.at(i); }
    const std::vector<std::string>& values() const { return values_; }

private:
    const std::vector<std::string>* header_;  // the table's, not owned
    std::vector<std::string> values_;
};

class Csv {
public:
    // Loads the file (deciphered when its path holds ".bin") and parses it.
    explicit Csv(const std::string& path);
    // Parses the bytes as text.
    Csv(unsigned char* data, unsigned long length);
    ~Csv();
    Csv(const Csv&) = delete;
    Csv& operator=(const Csv&) = delete;

    // The file as text through the save directory's reader; false when it gives nothing.
    bool Load(const std::string& path, std::string& text);
    void Parse(const std::string& text);
    // The first row's fields become the header; every row points at it.
    void setHeader();

    // Row i; std::out_of_range("can't return this row (doesn't exist)") past the end.
    Row& operator[](unsigned int i);
    std::size_t rowCount() const { return rows_.size(); }
    const std::vector<std::string>& getHeader() const { return header_; }
    // The first syntax error met, or "".
    const std::string& getError() const { return error_; }

private:
    std::vector<Row> rows_;
    std::vector<std::string> header_;
    std::string error_;
};

}  // namespace CSVParser
