#pragma once
#include <xlsxwriter.h>

// libxlsxwriter and QuaZip both export minizip's zip functions, with different meanings: in
// one process libxlsxwriter's calls would reach QuaZip's and crash. So libxlsxwriter is loaded
// in a link namespace of its own, with its own minizip, and called through this table.
namespace xlsx {

struct Api {
    decltype(&::workbook_new) workbook_new = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    // Readies the library's own C library on a thread other than the one that loaded it
    // (its character tables are set up per thread); call it on that thread before any use.
    void (*thread_init)() = nullptr;
};

// The loaded library, its environment brought up to date with the program's (call it before
// each use); null when it cannot be loaded.
const Api *api();

} // namespace xlsx
