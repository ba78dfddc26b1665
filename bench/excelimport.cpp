// Excel import of partners: 100,000 rows from .xlsx (and the 65,535 a .xls sheet holds at most)
// through the import path, against plain prepared inserts of the same rows in one transaction;
// the share of reading the workbook, the peak memory of the import, the preview's time to
// its first painted rows, and the refusal of tiny workbooks claiming huge sheets. SQLite
// always; PostgreSQL when VARNEL_PG_* name a server.
//   bench_excelimport [rows]
#include "basicdata/ExcelImport.h"
#include "basicdata/TfrmExcelImport.h"
#include "core/data/Schema.h"
#include "core/system/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/XlsWriter.h"
#include "platform/xlsx/Xlsx.h"
#include "bench/BenchServer.h"
#include "shell/AllTables.h"
#include "tests/common/SampleWorkbooks.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Both workbooks get these headings in this order. Titles, Columns and the list returned by row()
// are matched by index alone, so a column added or moved in one must be changed in all three.
const QStringList Titles = {QStringLiteral("单位编码"), QStringLiteral("单位名称"), QStringLiteral("联系人"),
                            QStringLiteral("商品折扣"), QStringLiteral("联系电话"), QStringLiteral("联系地址"),
                            QStringLiteral("电子邮箱"), QStringLiteral("备注")};
// Entry k names the combo of the import field that takes workbook column k. measure() looks these
// names up in the field list, and a field named by no entry stays unmapped.
const char *const Columns[] = {"cbbCode", "cbbName", "cbbMan", "cbbJK", "cbbPhone", "cbbAddr", "cbbEmail", "cbbNote"};

// Every value comes from i alone, so the workbooks and the plain inserts hold identical rows. Row
// 123 has code K000123, discount 0.5 + 23 / 100 = 0.73 and phone 13800000123. The discount and the
// phone are doubles, the rest are strings.
QVariantList row(int i)
{
    return {QStringLiteral("K%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("往来单位名称%1").arg(i),
            QStringLiteral("联系人%1").arg(i % 500), 0.5 + (i % 50) / 100.0, 13800000000.0 + i,
            QStringLiteral("某市某区某路%1号").arg(i % 9000), QStringLiteral("k%1@example.com").arg(i),
            QStringLiteral("备注文字")};
}

bool writeXlsx(const QString &file, int rows)
{
    // Without the writer library there is no workbook to measure, so main stops with an error.
    const xlsx::Api *x = xlsx::api();
    if (!x)
        return false;
    lxw_workbook *wb = x->workbook_new(file.toUtf8().constData());
    lxw_worksheet *ws = x->workbook_add_worksheet(wb, "Sheet1");
    for (int c = 0; c < Titles.size(); ++c)
        x->worksheet_write_string(ws, 0, lxw_col_t(c), Titles[c].toUtf8().constData(), nullptr);
    for (int i = 0; i < rows; ++i) {
        const QVariantList r = row(i);
        for (int c = 0; c < r.size(); ++c) {
            // The value's type decides the kind of cell: the discount and the phone become number
            // cells, everything else text. Row i lands on sheet row i + 1 because row 0 holds the
            // headings.
            if (r[c].typeId() == QMetaType::QString)
                x->worksheet_write_string(ws, lxw_row_t(i + 1), lxw_col_t(c), r[c].toString().toUtf8().constData(), nullptr);
            else
                x->worksheet_write_number(ws, lxw_row_t(i + 1), lxw_col_t(c), r[c].toDouble(), nullptr);
        }
    }
    // Closing is what writes the file and frees the workbook, so its result tells whether the file
    // was made, and neither wb nor ws may be used afterwards.
    return x->workbook_close(wb) == LXW_NO_ERROR;
}

// Builds the whole sheet in memory, headings first, and hands it over in one call. The caller
// keeps rows at 65,535 or below, which leaves room for the heading row.
bool writeXls(const QString &file, int rows)
{
    workbook::XlsSheet s{QStringLiteral("Sheet1"), {}};
    QVariantList head;
    for (const QString &t : Titles)
        head << t;
    s.rows.push_back(head);
    for (int i = 0; i < rows; ++i)
        s.rows.push_back(row(i));
    return workbook::writeXls(file, {s});
}

// Returns the number on the line that starts with key, in kB. For "VmRSS:   5120 kB" the key is
// cut off, the rest trimmed to "5120 kB", and the part before the space gives 5120. The key must
// include its colon. The result is -1 when the file can't be opened or has no such line.
long status(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}
void resetPeak()
{
    // On Linux, writing 5 here sets the recorded peak (VmHWM) back to the current resident size.
    // Without it, the peak would still include whatever earlier steps had used.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The floor: the same rows, already in memory, as prepared inserts in one transaction.
double plainInserts(db::Connection &c, const std::vector<QVariantList> &rows)
{
    QElapsedTimer t;
    t.start();
    // The clock is already running, so beginning and committing the transaction count towards the
    // floor, as does preparing the statement.
    db::Transaction tr(c);
    db::Query q(c, QStringLiteral("INSERT INTO ZlCustom (InputDate, LastModDate, OperMan, YsMoney, YfMoney, CusCode, CusName, "
                                  "CusMan, CusPrice, ClassID, CusPhone, CusAddr, CusState, CusEmail, CusFax, CusUrl, "
                                  "CusBank, CusTaxNo, CusAccNo, CusNote) VALUES (:d, :d, :o, 0, 0, :c, :n, :m, :p, 1, "
                                  ":ph, :a, :s, :e, '', '', '', '', '', :note)"));
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto &r : rows) {
        // The phone goes through qint64 because printing the double directly would give exponent
        // form, 1.38e+10, instead of the digits. :d is bound once and fills both date columns.
        q.bind(":d", now).bind(":o", "bench").bind(":c", r[0].toString()).bind(":n", r[1].toString())
            .bind(":m", r[2].toString()).bind(":p", db::Money::fromDouble(r[3].toDouble()))
            .bind(":ph", QString::number(qint64(r[4].toDouble()))).bind(":a", r[5].toString()).bind(":s", "启用")
            .bind(":e", r[6].toString()).bind(":note", r[7].toString());
        q.exec();
    }
    tr.commit();
    return t.elapsed();
}

void measure(const char *engine, db::Connection &c, const QString &file, const char *format, int rows)
{
    // The rows are built before plainInserts starts its clock, so generating them isn't charged to
    // the floor.
    std::vector<QVariantList> data;
    for (int i = 0; i < rows; ++i)
        data.push_back(row(i));
    c.exec(QStringLiteral("DELETE FROM ZlCustom"));
    const double floorMs = plainInserts(c, data);
    // The import must start from an empty table as the floor did; otherwise it would meet the same
    // codes that were just inserted.
    c.exec(QStringLiteral("DELETE FROM ZlCustom"));

    QElapsedTimer t;
    t.start();
    {
        auto reader = workbook::open(file);
        int n = 0;
        // The callback only counts rows and returns true for each, so the time taken is that of
        // reading the sheet, with no database work.
        reader->readRows(QStringLiteral("Sheet1"), [](const QStringList &) {}, [&](int, const workbook::Row &) { return ++n > 0; });
    }
    const double readMs = t.elapsed();

    resetPeak();
    // Taken straight after the reset, so the later VmHWM minus this value is the growth during the
    // import. The data vector is still held at both points and cancels out.
    const long rssBefore = status("VmRSS:");
    t.restart();
    ImportChoice choice;
    choice.sheet = QStringLiteral("Sheet1");
    const ImportMember &m = partnerImport();
    // -1 marks a field with no workbook column. The loop below replaces it with k wherever the
    // field's combo name equals Columns[k].
    choice.columns.assign(m.fields.size(), -1);
    choice.fixed.assign(m.fields.size(), QString());
    for (int i = 0; i < int(m.fields.size()); ++i) {
        for (int k = 0; k < int(std::size(Columns)); ++k)
            if (QLatin1String(m.fields[i].combo) == QLatin1String(Columns[k]))
                choice.columns[i] = k;
        // Fixed fields take the first item of their list, so such a field needs at least one item.
        if (m.fields[i].kind == ImportField::Fixed)
            choice.fixed[i] = m.fields[i].items.front();
    }
    choice.classId = 1;
    choice.operatorName = QStringLiteral("bench");
    choice.now = QDateTime::currentDateTime();
    auto reader = workbook::open(file);
    const ImportOutcome out = runImport(c, m, *reader, choice);
    const double importMs = t.elapsed();
    // Importing fewer rows than the workbook holds counts as a failure, even if the outcome's kind
    // is Ok.
    if (out.kind != ImportOutcome::Ok || out.imported != rows)
        std::fprintf(stderr, "%s %s: import failed: %s\n", engine, format, out.message.toUtf8().constData());
    std::printf("rows %s %s: %d\n", format, engine, rows);
    // A ratio of 1 means the import costs no more than the plain inserts; 3000 ms against 2000 ms
    // prints 1.50. The lower bound of 1 ms avoids dividing by zero, since the timer counts whole
    // milliseconds.
    std::printf("ratio import-%s %s: %.2f   (%.0f ms against %.0f ms)\n", format, engine, importMs / std::max(1.0, floorMs),
                importMs, floorMs);
    std::printf("import %s %s: %.0f ms, plain inserts %.0f ms, reading alone %.0f ms (%.0f%% of the import)\n", format,
                engine, importMs, floorMs, readMs, 100.0 * readMs / std::max(1.0, importMs));
    std::printf("peak memory import-%s %s: %ld kB above the %ld kB before\n", format, engine,
                status("VmHWM:") - rssBefore, rssBefore);
}

// Answers the file dialog with the workbook.
class FileAnswer : public Dialogs::Handler {
public:
    QString file;
    QStringList said;
    bool box(const Dialogs::Prompt &p) override
    {
        // Each message is kept and answered with true, so no box waits for a user. hugeRanges()
        // prints the kept texts to show how a workbook was refused.
        said << p.text;
        return true;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return {}; }
    QString openFileName(const QString &, const QString &, const QString &) override { return file; }
    QString saveFileName(const QString &, const QString &, const QString &) override { return {}; }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
    bool print(QPrinter *) override { return false; }
};

void preview(const QString &file, const char *format)
{
    QElapsedTimer t;
    t.start();
    // Reading the sheet into memory without a window is the floor for the preview.
    const workbook::Sheet s = workbook::readSheet(*workbook::open(file), QStringLiteral("Sheet1"));
    const double readMs = t.elapsed();
    FileAnswer answer;
    answer.file = file;
    // Must be set before the click, which asks for the file name. The handler is a local object,
    // so it is taken out again before this function returns.
    Dialogs::setHandler(&answer);
    TfrmExcelToCustom dlg;
    dlg.resize(1000, 700);
    dlg.show();
    // Handles the events of showing the window now, so they don't fall into the timed part.
    QCoreApplication::processEvents();
    t.restart();
    dlg.btnExcelClick();
    // repaint() paints at once instead of queueing, so the clock stops after the rows are drawn.
    dlg.DBGrid->viewport()->repaint();
    const double shownMs = t.elapsed();
    Dialogs::setHandler(nullptr);
    std::printf("ratio preview-%s: %.2f   (%.0f ms against %.0f ms)\n", format, shownMs / std::max(1.0, readMs), shownMs,
                readMs);
    std::printf("preview %s: first painted rows after %.0f ms (%d rows; reading the sheet alone %.0f ms)\n", format,
                shownMs, dlg.ADOQuery1.RecordCount(), readMs);
    (void)s;
}

// Tiny workbooks claiming huge sheets (a cell at XFD1048576 under a dimension of the whole
// range; a row numbered 2,000,000,000): from the choice of the file to the refusal, against
// the preview of a small workbook of the same header.
void hugeRanges(const QTemporaryDir &dir)
{
    const QString ns = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
    // The texts are inline strings, so the cells don't depend on a shared string table.
    const QString header = QStringLiteral("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>单位编码</t></is></c>"
                                          "<c r=\"B1\" t=\"inlineStr\"><is><t>单位名称</t></is></c></row>");
    // Every workbook made here, the small one included, claims the full range of 1,048,576 rows by
    // 16,384 columns. Only the cells differ, so the ratio compares sheets with the same claim.
    auto workbookOf = [&](const char *name, const QString &rows) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        SampleXlsx::write(file, {{QStringLiteral("Sheet1"), QStringLiteral("<worksheet xmlns=\"%1\"><dimension ref=\"A1:XFD1048576\"/>"
                                                                           "<sheetData>%2</sheetData></worksheet>").arg(ns, rows)}},
                          {});
        return file;
    };
    // Times one click from choosing the file to the repainted grid, with the window already shown.
    // The messages raised on the way go to said, joined by "|", replacing those of the previous
    // call.
    auto refusal = [](const QString &file, QString *said) {
        FileAnswer answer;
        answer.file = file;
        Dialogs::setHandler(&answer);
        TfrmExcelToCustom dlg;
        dlg.show();
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        dlg.btnExcelClick();
        dlg.DBGrid->viewport()->repaint();
        // Nanoseconds keep fractions of a millisecond, which matter for a sheet this small.
        const double ms = t.nsecsElapsed() / 1e6;
        Dialogs::setHandler(nullptr);
        *said = answer.said.join(u'|');
        return ms;
    };
    QString said;
    const double floorMs = refusal(workbookOf("small.xlsx", header + QStringLiteral(
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>K1</t></is></c></row>")), &said);
    const struct {
        const char *name;
        QString rows;
    } cases[] = {
        {"whole-range", header + QStringLiteral("<row r=\"1048576\"><c r=\"XFD1048576\"><v>1</v></c></row>")},
        {"row-2000000000", header + QStringLiteral("<row r=\"2000000000\"><c r=\"A2000000000\"><v>1</v></c></row>")},
    };
    for (const auto &c : cases) {
        const double ms = refusal(workbookOf((QByteArray(c.name) + ".xlsx").constData(), c.rows), &said);
        std::printf("ratio refuse-%s xlsx: %.2f   (%.0f ms against %.1f ms for a small sheet; said: %s)\n", c.name,
                    ms / std::max(0.1, floorMs), ms, floorMs, said.toUtf8().constData());
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, whose constructor picks the platform plugin; offscreen lets
    // the windows paint without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int xlsRows = std::min(rows, 65535);   // one BIFF8 sheet holds 65,536 rows with its header
    // Holds the workbooks and the SQLite file, and deletes them when main returns, so it has to
    // outlive all the measurements.
    QTemporaryDir dir;
    const QString xlsxFile = dir.filePath(QStringLiteral("partners.xlsx"));
    const QString xlsFile = dir.filePath(QStringLiteral("partners.xls"));
    if (!writeXlsx(xlsxFile, rows) || !writeXls(xlsFile, xlsRows)) {
        std::fprintf(stderr, "cannot write the workbooks\n");
        return 1;
    }
    declareAccountSetSchema();
    {
        const QString file = dir.filePath(QStringLiteral("bench.MDB"));
        Schema::createSQLiteFile(file, Schema::Scope::AccountSet);
        db::Connection c;
        c.open({db::Engine::SQLite, file});
        measure("SQLite", c, xlsxFile, "xlsx", rows);
        measure("SQLite", c, xlsFile, "xls", xlsRows);
    }
    preview(xlsxFile, "xlsx");
    preview(xlsFile, "xls");
    hugeRanges(dir);

    // The return value becomes the exit code. The server run reuses the same two workbooks, so
    // both engines import identical files.
    return onBenchServer(QStringLiteral("varnel_bench_import"), [&](db::Connection &c) {
        measure("PostgreSQL", c, xlsxFile, "xlsx", rows);
        measure("PostgreSQL", c, xlsFile, "xls", xlsRows);
    });
}

