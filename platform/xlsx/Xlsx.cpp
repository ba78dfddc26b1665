#include "platform/xlsx/Xlsx.h"

#include <dlfcn.h>
#include <unistd.h>

namespace xlsx {

namespace {
template <typename Fn>
bool resolve(void *lib, Fn &fn, const char *name)
{
    fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return fn != nullptr;
}

// The C library of the library's own link namespace keeps an environment of its own, a copy
// of the program's as it stood at loading: once the program sets a variable, the program's
// list moves and the copy points at freed memory, which the library reads for its temporary
// files. Each use points it at the program's list as it stands.
char ***namespaceEnviron = nullptr;

const Api *load()
{
    void *lib = nullptr;
    for (const char *file : {"libxlsxwriter.so.4", "libxlsxwriter.so"})
        if ((lib = dlmopen(LM_ID_NEWLM, file, RTLD_NOW | RTLD_LOCAL)))
            break;
    if (!lib)
        return nullptr;
    static Api a;
    namespaceEnviron = reinterpret_cast<char ***>(dlsym(lib, "environ"));
    const bool ok = resolve(lib, a.workbook_new, "workbook_new")
                 && resolve(lib, a.workbook_add_worksheet, "workbook_add_worksheet")
                 && resolve(lib, a.workbook_add_format, "workbook_add_format")
                 && resolve(lib, a.format_set_num_format, "format_set_num_format")
                 && resolve(lib, a.worksheet_write_string, "worksheet_write_string")
                 && resolve(lib, a.worksheet_write_number, "worksheet_write_number")
                 && resolve(lib, a.worksheet_write_datetime, "worksheet_write_datetime")
                 && resolve(lib, a.worksheet_write_boolean, "worksheet_write_boolean")
                 && resolve(lib, a.worksheet_set_column, "worksheet_set_column")
                 && resolve(lib, a.workbook_close, "workbook_close")
                 && resolve(lib, a.thread_init, "__ctype_init");
    return ok ? &a : nullptr;
}
} // namespace

const Api *api()
{
    static const Api *loaded = load();
    if (loaded && namespaceEnviron)
        *namespaceEnviron = environ;
    return loaded;
}

} // namespace xlsx
