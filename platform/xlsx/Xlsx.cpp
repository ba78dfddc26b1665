#include "platform/xlsx/Xlsx.h"

#include <dlfcn.h>

namespace xlsx {

namespace {
template <typename Fn>
bool resolve(void *lib, Fn &fn, const char *name)
{
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

const Api *load()
{
    void *lib = nullptr;
    for (const char *file : {"libxlsxwriter.so.4", "libxlsxwriter.so"})
        if ((lib = dlmopen(LM_ID_NEWLM, file, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!lib)
        return nullptr;
    static Api a;
    const bool ok = resolve(lib, a.workbook_new, "workbook_new")
                 && resolve(lib, a.workbook_add_worksheet, "workbook_add_worksheet")
                 && resolve(lib, a.workbook_add_format, "workbook_add_format")
                 && resolve(lib, a.format_set_num_format, "format_set_num_format")
                 && resolve(lib, a.worksheet_write_string, "worksheet_write_string")
                 && resolve(lib, a.worksheet_write_number, "worksheet_write_number")
                 && resolve(lib, a.worksheet_write_datetime, "worksheet_write_datetime")
                 && resolve(lib, a.worksheet_write_boolean, "worksheet_write_boolean")
                 && resolve(lib, a.worksheet_set_column, "worksheet_set_column")
                 && resolve(lib, a.workbook_close, "workbook_close");
    return ok ? &a : nullptr;
}
} // namespace

const Api *api()
{
    static const Api *loaded = load();
    return loaded;
}

} // namespace xlsx
