/*
 * Collects stateless helpers for texts, dates, amounts, widgets and result rows. The text
 * functions parse or build strings and mostly answer bad input with an empty, false or "0" result;
 * GetIDFromText alone throws. The form functions walk all descendants of a widget and use
 * isPartOfControl to leave the inner widgets of compound controls alone. The two version functions
 * answer only for the executable that is running.
 */
#include "core/text/Common.h"
#include "core/system/Clock.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSlider>
#include <QStringList>
#include <QTableView>
#include <QTextEdit>
#include <cmath>
#include <stdexcept>

int GetIDFromText(const QString &text)
{
    const qsizetype p = text.indexOf(QLatin1Char(')'));
    if (p < 0)
        return -1;
    // "3)总仓" gives 3. A bracket with nothing before it, as in ")总仓", fails the conversion and
    // throws, unlike a text without any bracket, which gives -1.
    bool ok = false;
    const int id = text.left(p).trimmed().toInt(&ok);
    if (!ok)
        throw std::invalid_argument(
            QStringLiteral("“%1”不是有效的编号").arg(text.left(p)).toStdString());
    return id;
}

namespace {
// Positions of the first and the second ")"; false with fewer than two.
bool twoBrackets(const QString &text, qsizetype *first, qsizetype *second)
{
    *first = text.indexOf(QLatin1Char(')'));
    *second = *first < 0 ? -1 : text.indexOf(QLatin1Char(')'), *first + 1);
    return *second >= 0;
}
} // namespace

QString GetNameFromText(const QString &text)
{
    // In "2)工行)6222" the brackets stand at 1 and 4, so the name is the 2 characters from position
    // 2, "工行". GetRestFromText takes the same text from position 5, "6222".
    qsizetype first, second;
    return twoBrackets(text, &first, &second) ? text.mid(first + 1, second - first - 1) : QString();
}

QString GetRestFromText(const QString &text)
{
    qsizetype first, second;
    return twoBrackets(text, &first, &second) ? text.mid(second + 1) : QString();
}

QString TextBefore(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {};
    const qsizetype p = text.indexOf(separator);
    return p < 0 ? QString() : text.left(p);
}

QString TextAfter(const QString &text, const QString &separator)
{
    // indexOf finds an empty separator at position 0, which would return the whole text as the
    // part after it.
    if (separator.isEmpty())
        return {};
    const qsizetype p = text.indexOf(separator);
    return p < 0 ? QString() : text.mid(p + separator.size());
}

namespace {
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

QString CutWhere(const QString &sql)
{
    static const QString where = QStringLiteral("WHERE");
    qsizetype from = 0;
    for (;;) {
        const qsizetype i = sql.indexOf(where, from, Qt::CaseInsensitive);
        if (i < 0)
            return sql;
        // Only the word itself: a column such as "Somewhere" must not cut the select list.
        const bool startsWord = i == 0 || !isWordChar(sql[i - 1]);
        const qsizetype end = i + where.size();
        const bool endsWord = end >= sql.size() || !isWordChar(sql[end]);
        if (startsWord && endsWord)
            return sql.left(i);
        // Going on one character further guarantees progress past a rejected match. In "Somewhere"
        // the match at 4 is refused because "e" precedes it, and the search resumes at 5.
        from = i + 1;
    }
}

bool IsValidDate(const QString &text)
{
    const QString t = text.trimmed();
    const QStringList parts = t.split(QLatin1Char('-'));
    if (parts.size() != 3 || parts[0].size() != 4 || parts[1].isEmpty() || parts[1].size() > 2
        || parts[2].isEmpty() || parts[2].size() > 2)
        return false;
    // toInt alone would accept a sign, so "2024-+1-05" has to be refused here by allowing ASCII
    // digits only.
    for (const QString &p : parts)
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
    // The shape is right by now; QDate checks the calendar, so "2024-2-30" fails here while
    // "2024-2-29" passes in a leap year.
    return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()).isValid();
}

QDate LastDayOfMonth(const QDate &date)
{
    if (!date.isValid())
        return {};
    // Any day of February 2024 gives 2024-02-29; the leap year is counted by daysInMonth.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString NumberText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QStringLiteral("0");
    // "1,234" is not a number: the C locale would read the comma as a group separator.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(t, &ok);
    // Infinities and NaN count as no number. Negative zero compares equal to 0.0, so it also comes
    // back as a plain "0".
    if (!ok || !std::isfinite(v) || v == 0.0)
        return QStringLiteral("0");
    // Fixed notation with the fewest digits that read back as the same number.
    return QString::number(v, 'f', QLocale::FloatingPointShortest);
}

namespace {
// Line edits and scroll bars inside a combo box, spin box, memo or grid belong to it.
bool isPartOfControl(const QWidget *w, const QWidget *form)
{
    // Climbs from the direct parent to the form, so a widget nested several levels deep inside a
    // grid or combo box is still found. The widget itself is not tested, only its ancestors.
    for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractSpinBox *>(p) || qobject_cast<const QComboBox *>(p)
            || qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QTextEdit *>(p)
            || qobject_cast<const QPlainTextEdit *>(p))
            return true;
    return false;
}

bool isControl(const QWidget *w)
{
    // Group boxes, panels and other plain containers match none of these types, which is how
    // SetReadOnly passes over them.
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w)
        || qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QLabel *>(w)
        || qobject_cast<const QSlider *>(w);
}
} // namespace

void ClearInputs(QWidget *form)
{
    if (!form)
        return;
    // The line edit inside an editable combo box or a spin box is a QLineEdit child too; without
    // the isPartOfControl test it would be emptied behind its owner's back.
    for (QLineEdit *e : form->findChildren<QLineEdit *>())
        if (!isPartOfControl(e, form) && !e->property(KeepOnClear).toBool())
            e->clear();
    for (QTextEdit *e : form->findChildren<QTextEdit *>())
        if (!isPartOfControl(e, form))
            e->clear();
    for (QPlainTextEdit *e : form->findChildren<QPlainTextEdit *>())
        if (!isPartOfControl(e, form))
            e->clear();
    // QDateEdit and QTimeEdit derive from QDateTimeEdit, so they are set here as well. Number spin
    // boxes and combo boxes keep their values.
    for (QDateTimeEdit *e : form->findChildren<QDateTimeEdit *>())
        if (!isPartOfControl(e, form))
            e->setDateTime(Clock::now());
}

void SetReadOnly(QWidget *form)
{
    if (!form)
        return;
    // Containers stay enabled: a disabled panel would also lock the close and print
    // buttons placed on it.
    for (QWidget *w : form->findChildren<QWidget *>()) {
        // Inner widgets follow the enabled state of the control that owns them, so only the outer
        // control is switched.
        if (!isControl(w) || isPartOfControl(w, form))
            continue;
        const QString name = w->objectName();
        const bool keep = name.compare(QLatin1String("btnClose"), Qt::CaseInsensitive) == 0
                       || name.compare(QLatin1String("btnPrint"), Qt::CaseInsensitive) == 0;
        w->setEnabled(keep);
    }
}

void AutoFitGridColumns(QTableView *grid, int sampleRows)
{
    if (!grid || !grid->model())
        return;
    const QAbstractItemModel *m = grid->model();
    const QFontMetrics cell(grid->font());
    const QFontMetrics title(grid->horizontalHeader()->font());
    const int unit = std::max(1, cell.averageCharWidth());
    // With sampleRows 50 and 2000 rows only the first 50 are measured; 0 or less measures them
    // all.
    const int rows = sampleRows > 0 ? std::min(m->rowCount(), sampleRows) : m->rowCount();
    const int current = grid->currentIndex().isValid() ? grid->currentIndex().row() : 0;
    for (int col = 0; col < m->columnCount(); ++col) {
        if (grid->isColumnHidden(col))
            continue;
        // The title's width is the starting point only where the current row has text in this
        // column. Otherwise the column starts from ten average characters, and the values below
        // can only widen it.
        const bool currentFilled = rows > 0 && !m->index(current, col).data().toString().isEmpty();
        int width = currentFilled
                        ? title.horizontalAdvance(m->headerData(col, Qt::Horizontal).toString())
                        : 10 * unit;
        for (int row = 0; row < rows; ++row) {
            const QString v = m->index(row, col).data().toString().trimmed();
            if (!v.isEmpty())
                width = std::max(width, cell.horizontalAdvance(v));
        }
        // Five average characters are added as room around the text. With a unit of 7 pixels and a
        // longest value of 80 the column becomes 115 wide.
        grid->setColumnWidth(col, width + 5 * unit);
    }
}

QString SmallToBig(double amount)
{
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Places from hundredths (index 0) up to thousands of 亿 (index 13).
    static const QString places = QStringLiteral("分角元拾佰仟万拾佰仟亿拾佰仟");
    if (!std::isfinite(amount))
        return SmallToBigTooLarge;
    // The sign is taken off first so that it does not count as a digit in the length check.
    // Rounding also comes before that check: 999999999999.999 becomes 1000000000000.00, whose 13
    // whole digits exceed the 12 places available.
    const QString text = QString::number(std::fabs(amount), 'f', 2);
    if (text.size() - 3 > places.size() - 2)
        return SmallToBigTooLarge;
    QString out;
    bool allZero = true;
    int place = 0;
    // Runs from the last digit to the first, putting the place and then its digit in front of the
    // result. For 1.05 the result grows from 伍分 to 零角伍分 to 壹元零角伍分; the point is skipped without
    // using up a place.
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == QLatin1Char('.'))
            continue;
        const int d = text[i].digitValue();
        allZero = allZero && d == 0;
        out.prepend(places[place]);
        out.prepend(digits[d]);
        ++place;
    }
    // An amount that rounds to zero has no sign.
    if (amount < 0 && !allZero)
        out.prepend(QStringLiteral("负"));
    return out;
}

namespace {
bool isRunningProgram(const QString &fileName)
{
    if (fileName.trimmed().isEmpty() || !QCoreApplication::instance())
        return false;
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    // Canonical paths resolve relative names and symbolic links, so different spellings of the
    // same file compare equal. A file that does not exist gives an empty path, which must not
    // count as a match.
    const QString asked = QFileInfo(fileName.trimmed()).canonicalFilePath();
    return !asked.isEmpty() && asked == self;
}
} // namespace

QString GetAppVersion(const QString &fileName)
{
    if (!isRunningProgram(fileName))
        return {};
    return QStringLiteral("%1.%2").arg(VARNEL_VERSION_MAJOR).arg(VARNEL_VERSION_MINOR);
}

QString GetFileVersionText(const QString &fileName)
{
    if (!isRunningProgram(fileName))
        return {};
    return QStringLiteral(VARNEL_VERSION);
}

bool IsValidIP(const QString &text)
{
    // Empty parts are kept by split: "1.2.3.4." gives five parts and is refused by the count,
    // while "1..2.3" gives four and is refused for its empty part.
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        const QString &p = parts[i];
        // At most three digits keeps toInt far from overflow. Leading zeros are allowed, so "010"
        // reads as 10.
        if (p.isEmpty() || p.size() > 3)
            return false;
        for (const QChar c : p)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        const int v = p.toInt();
        if (v > 255 || (i == 0 && v == 0))
            return false;
    }
    return true;
}

QVariant FieldOf(const QVariantMap &row, const QString &name)
{
    auto it = row.constFind(name);
    if (it != row.constEnd())
        return *it;
    // An exact match has priority. If only the case differs, the first match in the map's key
    // order wins, so "ID" comes before "Id".
    for (auto i = row.constBegin(); i != row.constEnd(); ++i)
        if (i.key().compare(name, Qt::CaseInsensitive) == 0)
            return i.value();
    return {};
}
