// Writes a one-sheet .xlsx with libxlsxwriter, as a spreadsheet program would: the test programs
// start it as a process of its own, because libxlsxwriter and the program's .xlsx reader each
// bring a zip library with the same symbol names, which cannot share one process.
//
//   sorvane-test-make-xlsx OUTPUT.xlsx < rows
// Each input line is a row, its cells separated by tabs; a cell "#123" is written as the number
// 123, an empty cell is left out.
#include <xlsxwriter.h>

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::cerr << "usage: sorvane-test-make-xlsx OUTPUT.xlsx < rows\n";
        return 2;
    }
    lxw_workbook *workbook = workbook_new(argv[1]);
    if (!workbook)
        return 1;
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "学生名单");
    std::string line;
    lxw_row_t row = 0;
    while (std::getline(std::cin, line)) {
        lxw_col_t col = 0;
        size_t start = 0;
        for (;;) {
            const size_t tab = line.find('\t', start);
            const std::string cell = line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
            if (!cell.empty() && cell[0] == '#')
                worksheet_write_number(sheet, row, col, std::strtod(cell.c_str() + 1, nullptr), nullptr);
            else if (!cell.empty())
                worksheet_write_string(sheet, row, col, cell.c_str(), nullptr);
            if (tab == std::string::npos)
                break;
            start = tab + 1;
            ++col;
        }
        ++row;
    }
    return workbook_close(workbook) == LXW_NO_ERROR ? 0 : 1;
}
