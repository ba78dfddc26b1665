// varnel-xlsread FILE: reads a BIFF ".xls" workbook with freexl and writes its sheets to the
// standard output. The program runs it as a short-lived child: a workbook from outside is
// hostile input, and a fault of the reader on it ends this process, never the program.
//
// Output, each record a line: "V1 <sheets>", then "N <bytes>" and the name per sheet, then
// per sheet "D <rows> <columns>" and "C <row> <column> <type> <bytes>" with the value per
// non-empty cell, and "Z" at the end. A workbook the reader refuses gives one line instead:
// "E <freexl code>", "U" (unrecognised content) or "P" (encrypted).
#include <freexl.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

void text(const char *tag, const std::string &head, const char *bytes, size_t n)
{
    std::printf("%s %s%zu\n", tag, head.c_str(), n);
    std::fwrite(bytes, 1, n, stdout);
    std::putchar('\n');
}

int refuse(const void *h, const char *line)
{
    std::puts(line);
    if (h)
        freexl_close(h);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2)
        return 64;
    const void *h = nullptr;
    int rc = freexl_open(argv[1], &h);
    if (rc != FREEXL_OK)
        return refuse(h, ("E " + std::to_string(rc)).c_str());
    if (!h)
        return refuse(h, "U");
    unsigned int info = 0;
    if (freexl_get_info(h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return refuse(h, "P");
    unsigned int count = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &count);
    std::printf("V1 %u\n", count);
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(h, (unsigned short)i, &name) != FREEXL_OK || !name)
            name = "";
        text("N", "", name, std::strlen(name));
    }
    for (unsigned int i = 0; i < count; ++i) {
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_select_active_worksheet(h, (unsigned short)i);
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(h, &rows, &cols);
        if (rc != FREEXL_OK)
            return refuse(h, ("E " + std::to_string(rc)).c_str());
        std::printf("D %u %u\n", rows, (unsigned)cols);
        if (rows > 1048576)
            continue;   // beyond the format: the program refuses the sheet
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(h, r, c, &v);
                if (rc != FREEXL_OK)
                    return refuse(h, ("E " + std::to_string(rc)).c_str());
                const std::string at = std::to_string(r) + ' ' + std::to_string(c) + ' ' + std::to_string(int(v.type)) + ' ';
                char number[64];
                switch (v.type) {
                case FREEXL_CELL_INT:
                    std::snprintf(number, sizeof number, "%d", v.value.int_value);
                    text("C", at, number, std::strlen(number));
                    break;
                case FREEXL_CELL_DOUBLE:
                    std::snprintf(number, sizeof number, "%.17g", v.value.double_value);
                    text("C", at, number, std::strlen(number));
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT:
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME:
                    if (v.value.text_value)
                        text("C", at, v.value.text_value, std::strlen(v.value.text_value));
                    break;
                default:
                    break;
                }
            }
    }
    std::puts("Z");
    freexl_close(h);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
