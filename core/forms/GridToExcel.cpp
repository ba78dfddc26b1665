/*
 * Writes the visible columns of a grid, in their shown order, to a new xlsx file. The rest of the
 * data is read first, then the file name is claimed, the cells are written row by row, and the
 * file is packed on a second thread while an event loop keeps the window alive. Each column's Kind
 * decides how its cells are written. Once the name is claimed, failure and cancel alike end with
 * the file removed.
 */
#include "core/text/Common.h"
#include "core/forms/WaitCursor.h"
#include "core/forms/ExportProgress.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/xlsx/Xlsx.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <map>
#include <vector>

namespace {

// Sheet names may not hold []:*?/\, start or end with an apostrophe or pass 31 characters.
QString sheetTitle(const QString &name)
{
    QString s = name.trimmed();
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    s.replace(bad, QStringLiteral("_"));
    while (s.startsWith(QLatin1Char('\'')))
        s.remove(0, 1);
    while (s.endsWith(QLatin1Char('\'')))
        s.chop(1);
    if (s.size() > 31)
        s.truncate(31);
    // The cut at 31 may fall inside a surrogate pair; the half left over is no valid character.
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
    return s.isEmpty() ? QStringLiteral("Sheet1") : s;
}

// Asked only for columns judged by look, where the value's own type is the best hint there is.
bool isNumericType(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// A shown text that is plainly a number ("12.50", "-3"): no leading zeros (codes keep
// them), no separators, and few enough digits for a double to hold exactly.
bool plainNumber(const QString &s, double *value, int *decimals)
{
    // "12.50" passes with value 12.5 and 2 decimals; "007", "1,234", "+5" and ".5" do not and stay
    // text.
    static const QRegularExpression re(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    // Counts the digits on both sides of the point, without sign or point: "-12.50" has 2 + 2 = 4.
    const int digits = int(m.capturedLength(1) + m.capturedLength(3));
    if (digits > 15)
        return false;
    *value = s.toDouble();
    *decimals = int(m.capturedLength(3));
    return true;
}

// Column width in Excel's character units: wide (CJK) characters count two.
int textWidth(const QString &s)
{
    // For example "单价A" is 2 + 2 + 1 = 5.
    int w = 0;
    for (const QChar c : s)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// The places a shown figure has ("1,234.50": 2).
int shownDecimals(const QString &text)
{
    // In "1,234.50" the point is at index 5 of 8 characters, so 8 - 5 - 1 = 2. The clamp keeps the
    // number format at ten places or fewer.
    const int dot = int(text.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? 0 : std::clamp(int(text.size()) - dot - 1, 0, 10);
}

// What a column's cells are written as: its dataset field's type where the grid shows a
// dataset, so a code that looks like a number stays text; otherwise the look of the text.
enum class Kind { ByLook, Text, Number, Date, Tick };
Kind columnKind(const QAbstractItemModel *model, int column)
{
    // Any answer but ByLook means that the model is a DataSetModel with a dataset and a field
    // behind the column; the cell loop relies on this.
    const auto *m = dynamic_cast<const DataSetModel *>(model);
    if (!m || !m->dataSet() || m->fieldColumn(column) < 0)
        return Kind::ByLook;
    const db::DataSet &ds = *m->dataSet();
    const int f = m->fieldColumn(column);
    if (ds.IsTextField(f))
        return Kind::Text;
    switch (ds.FieldType(f).id()) {
    case QMetaType::QDate:
    case QMetaType::QDateTime: return Kind::Date;
    case QMetaType::Bool: return Kind::Tick;
    case QMetaType::UnknownType:
    case QMetaType::QByteArray: return Kind::ByLook;
    // Types not listed count as numbers; a value that does not convert is still written as its
    // text.
    default: return Kind::Number;
    }
}

} // namespace

bool GridToExcel(QTableView *grid, const QString &sheetName, const QString &fileName, bool *cancelled)
{
    if (cancelled)
        *cancelled = false;
    if (!grid || !grid->model())
        return false;
    QAbstractItemModel *model = grid->model();
    // A model that loads in portions counts only the rows fetched so far, so all are fetched
    // before rowCount is used.
    while (model->canFetchMore({}))
        model->fetchMore({});
    // A set still being read is written whole or not at all.
    if (const auto *m = dynamic_cast<const DataSetModel *>(model); m && m->dataSet() && m->dataSet()->Reading()) {
        // Leaving here needs no clean-up, as no file exists yet.
        try {
            if (!m->dataSet()->ReadRest())
                return false;
        } catch (const db::DbError &) {
            return false;
        }
    }
    const QString path = fileName.trimmed();
    if (model->rowCount() == 0 || path.isEmpty())
        return false;

    const QHeaderView *header = grid->horizontalHeader();
    std::vector<int> columns;
    // Walks the header from left to right. If the user dragged column 2 to the front, the list is
    // 2, 0, 1, and a column's place in this list is its sheet column.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !grid->isColumnHidden(logical))
            columns.push_back(logical);
    }
    if (columns.empty())
        return false;

    const xlsx::Api *x = xlsx::api();
    if (!x)
        return false;

    // Claim the name first, so an existing file is never replaced.
    {
        // NewOnly fails when the file exists. The block closes the handle before the library opens
        // the same path.
        QFile claim(path);
        if (!claim.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return false;
    }

    WaitCursor cursor;
    ExportProgress progress(grid->window(), QStringLiteral("正在导出数据，请稍等。请不要执行任何操作..."));

    lxw_workbook *book = x->workbook_new(QFile::encodeName(path).constData());
    if (!book) {
        QFile::remove(path);
        return false;
    }
    // From here on a failure only clears ok: workbook_close must still run, since it also frees
    // the book.
    bool ok = true;
    lxw_worksheet *sheet = x->workbook_add_worksheet(book, sheetTitle(sheetName).toUtf8().constData());
    if (!sheet)
        ok = false;

    // One format is made per number of decimals and then reused, for example 2 gives "0.00". Whole
    // numbers need none and get null.
    std::map<int, lxw_format *> decimalFormats;
    auto formatFor = [&](int decimals) -> lxw_format * {
        if (decimals == 0)
            return nullptr;
        auto it = decimalFormats.find(decimals);
        if (it != decimalFormats.end())
            return it->second;
        lxw_format *f = x->workbook_add_format(book);
        const QByteArray mask = "0." + QByteArray(decimals, '0');
        x->format_set_num_format(f, mask.constData());
        decimalFormats[decimals] = f;
        return f;
    };

    lxw_format *dateFormat = nullptr, *stampFormat = nullptr;
    auto dateFormatFor = [&](bool withTime) {
        // A reference to the pointer itself, so the format made on first use is kept for later
        // cells.
        lxw_format *&f = withTime ? stampFormat : dateFormat;
        if (!f) {
            f = x->workbook_add_format(book);
            x->format_set_num_format(f, withTime ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd");
        }
        return f;
    };
    std::vector<Kind> kinds;
    for (int c : columns)
        kinds.push_back(columnKind(model, c));
    const auto *dsModel = dynamic_cast<const DataSetModel *>(model);

    std::vector<int> widths(columns.size(), 0);
    for (size_t c = 0; ok && c < columns.size(); ++c) {
        const QString title = model->headerData(columns[c], Qt::Horizontal).toString();
        widths[c] = textWidth(title);
        ok = x->worksheet_write_string(sheet, 0, lxw_col_t(c), title.toUtf8().constData(), nullptr)
             == LXW_NO_ERROR;
    }
    const int rows = model->rowCount();
    // The last step is the packing of the file.
    const int steps = rows + 1;
    bool stopped = false;
    for (int r = 0; ok && r < rows; ++r) {
        // A false answer means the user cancelled; stopped keeps that apart from a write error.
        if (!progress.step(r, steps)) {
            ok = false;
            stopped = true;
            break;
        }
        if (r % 500 == 0)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Sheet row 0 holds the titles, so data row r goes to r + 1.
        const lxw_row_t row = lxw_row_t(r + 1);
        for (size_t c = 0; ok && c < columns.size(); ++c) {
            const QVariant v = model->index(r, columns[c]).data(Qt::DisplayRole);
            const QString text = v.toString();
            widths[c] = std::max(widths[c], textWidth(text));
            double number = 0;
            int decimals = 0;
            lxw_error e = LXW_NO_ERROR;
            const Kind kind = kinds[c];
            // Text and ByLook columns work from the shown text. The others fetch the stored value,
            // and for them dsModel cannot be null.
            const QVariant value = kind == Kind::ByLook || kind == Kind::Text
                                       ? QVariant()
                                       : dsModel->dataSet()->Value(r, dsModel->fieldColumn(columns[c]));
            if (kind == Kind::Text) {
                if (!text.isEmpty())
                    e = x->worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            } else if (kind == Kind::Number && !value.isNull() && value.isValid() && !text.isEmpty()) {
                // The stored figure is written with the decimals shown: 1234.5 displayed as
                // "1,234.50" becomes the number 1234.5 in format "0.00".
                bool isNumber = false;
                const double d = value.toDouble(&isNumber);
                e = isNumber ? x->worksheet_write_number(sheet, row, lxw_col_t(c), d, formatFor(shownDecimals(text)))
                             : x->worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            } else if (kind == Kind::Tick) {
                // A null stays an empty cell rather than becoming false.
                if (!value.isNull() && value.isValid())
                    e = x->worksheet_write_boolean(sheet, row, lxw_col_t(c), db::variantToBool(value), nullptr);
            } else if (kind == Kind::Date && db::variantToDateTime(value).isValid()) {
                // SQLite keeps a date as text: the same date as on a server.
                const QDateTime dt = db::variantToDateTime(value);
                // Milliseconds go into the seconds as a fraction: 5 s 250 ms is 5.25.
                lxw_datetime when{dt.date().year(), dt.date().month(), dt.date().day(),
                                  dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
                // A time of exactly midnight is taken as a plain date and shown without the time.
                e = x->worksheet_write_datetime(sheet, row, lxw_col_t(c), &when, dateFormatFor(dt.time() != QTime(0, 0)));
            } else if (kind != Kind::ByLook) {
                // Reached by numbers that are null and by dates that cannot be read: what the grid
                // shows is written as text.
                if (!text.isEmpty())
                    e = x->worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            } else if (isNumericType(v))
                e = x->worksheet_write_number(sheet, row, lxw_col_t(c), v.toDouble(), nullptr);
            else if (plainNumber(text, &number, &decimals))
                e = x->worksheet_write_number(sheet, row, lxw_col_t(c), number, formatFor(decimals));
            else if (!text.isEmpty())
                e = x->worksheet_write_string(sheet, row, lxw_col_t(c), text.toUtf8().constData(), nullptr);
            // The first error ends both loops through their conditions.
            ok = e == LXW_NO_ERROR;
        }
    }
    for (size_t c = 0; ok && c < columns.size(); ++c)
        x->worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c] + 2, 80), nullptr);

    // The library packs the file on a thread of its own while the window goes on: it takes
    // seconds for a large sheet. 取消 then drops the file once the packing is done.
    bool saved = false;
    // The lambda uses locals by reference, so this function must not return before the thread has
    // ended. The book is closed even after a failure or cancel, which releases it.
    QThread *packer = QThread::create([&] {
        x->thread_init();
        saved = x->workbook_close(book) == LXW_NO_ERROR;
    });
    QEventLoop packing;
    // Connected before the start, so the end of a very short packing is not missed; the quit is
    // queued to this thread and waits until the loop runs.
    QObject::connect(packer, &QThread::finished, &packing, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(20);
    // The loop below holds back user input, but step runs all events once its window is up, and so
    // a click on 取消 is heard. The bar stays at rows, one short of the end.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!stopped && !progress.step(rows, steps))
            stopped = true;
    });
    tick.start();
    packer->start();
    packing.exec(QEventLoop::ExcludeUserInputEvents);
    tick.stop();
    // Once the thread has ended, saved can be read without a lock.
    packer->wait();
    delete packer;
    progress.close();
    // Lets the caller tell a cancel from a failure, as both return false.
    if (stopped && cancelled)
        *cancelled = true;
    if (!ok || !saved || stopped) {
        QFile::remove(path);
        return false;
    }
    return true;
}
