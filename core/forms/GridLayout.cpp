/*
 * Keeps the column order, widths and visibility of list grids in one file per form, and sets up
 * their totals row. SaveDBGridCol writes an entry per column under its field name, and
 * GetDBGridCol reads the same three parts back, so the two must agree on their order. Both need an
 * active dataset and otherwise do nothing.
 */
#include "core/forms/GridLayout.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Tdm.h"
#include "platform/ui/DBGridEh.h"

#include <QCoreApplication>
#include <algorithm>
#include <QFileInfo>

#include <optional>

namespace {
const QString Section = QStringLiteral("DBGridParams");
}

// For example "qty,,sum" split at "," gives "QTY" and "sum": the empty piece is dropped and the
// last one keeps its case. Text that ends in a separator still yields a final empty entry.
QStringList SplitToList(const QString &text, const QString &separator)
{
    QStringList list;
    if (separator.isEmpty())
        return {text};
    QString rest = text;
    int at;
    while ((at = rest.indexOf(separator)) >= 0) {
        const QString piece = rest.left(at);
        if (!piece.isEmpty())
            list << piece.toUpper();
        rest = rest.mid(at + separator.size());
    }
    list << rest;
    return list;
}

QString GridLayoutFile(const QString &formName)
{
    return G.AppDir + QStringLiteral("GridDB/") + formName + QStringLiteral(".db");
}

// One key per column, named after its field: "position,width,visible".
void Tdm::GetDBGridCol(const QString &AFileName, DBGridEh *AGrid)
{
    if (!AGrid || !AGrid->datasetActive())
        return;
    const QString path = GridLayoutFile(AFileName);
    const int n = int(AGrid->columns().size());
    // A file that cannot be read is no layout: the page opens as on a new workstation.
    std::optional<IniFile> ini;
    if (QFileInfo::exists(path))
        ini.emplace(path);
    if (!ini || ini->status() != IniFile::Status::Ok) {
        for (int c = 0; c < n; ++c)
            AGrid->setColumnWidth(c, 100);
        return;
    }
    std::vector<std::pair<int, int>> positions;   // (position, column)
    for (int c = 0; c < n; ++c) {
        const QString value = ini->readString(Section, AGrid->columns()[c].FieldName);
        const QStringList parts = value.split(QLatin1Char(','));
        // A column with no entry, or a short one, keeps the grid's own settings.
        if (parts.size() < 3)
            continue;
        bool okPos = false, okWidth = false;
        const int pos = parts[0].trimmed().toInt(&okPos);
        const int width = parts[1].trimmed().toInt(&okWidth);
        if (okWidth && width >= 0)
            AGrid->setColumnWidth(c, width);
        AGrid->setColumnVisible(c, parts[2].trimmed() != QLatin1String("0"));
        if (okPos)
            positions.emplace_back(pos, c);
    }
    // Columns are moved from the leftmost position on, so a later move does not disturb those
    // already placed. With A=2, B=0, C=1 the order goes from A B C to B A C, then B C A, and A is
    // already at 2.
    std::sort(positions.begin(), positions.end());
    for (const auto &[pos, c] : positions)
        AGrid->setVisualPosition(c, pos);
}

void Tdm::SaveDBGridCol(const QString &AFileName, DBGridEh *AGrid)
{
    if (!AGrid || !AGrid->datasetActive())
        return;
    try {
        IniFile ini(GridLayoutFile(AFileName));
        // Cleared first, so entries of columns the grid no longer has do not linger.
        ini.eraseSection(Section);
        const auto &cols = AGrid->columns();
        for (int c = 0; c < int(cols.size()); ++c) {
            ini.writeString(Section, cols[c].FieldName,
                            QStringLiteral("%1,%2,%3")
                                .arg(AGrid->visualPosition(c))
                                .arg(AGrid->layoutWidth(c))
                                .arg(AGrid->columnVisible(c) ? 1 : 0));
        }
        ini.save();   // a missing folder or a read-only file: the page still closes
    } catch (...) {
    }
}

void Tdm::DBGridEhSum(DBGridEh *gdGrid, const QString &AstrFieldNameList, TFooterValueType FvtType)
{
    if (!gdGrid)
        return;
    try {
        const QStringList titles = SplitToList(AstrFieldNameList, QStringLiteral(","));
        auto &cols = gdGrid->columns();
        if (cols.empty())
            return;
        // The grid keeps it under whichever column is shown first.
        gdGrid->setFooterCaption(QStringLiteral("合计"));
        for (auto &col : cols) {
            const QString title = col.Title.toUpper();
            // The names in the list are matched against column titles, not field names. Case is
            // ignored because SplitToList leaves its last piece as typed.
            for (const QString &t : titles) {
                if (t.compare(title, Qt::CaseInsensitive) == 0) {
                    col.FooterValueType = FvtType;
                    break;
                }
            }
        }
        if (!gdGrid->footerVisible())
            gdGrid->setFooterVisible(true);
        else
            gdGrid->updateFooter();
    } catch (...) {
    }
}
