/*
 * Describes three imports as data and runs any of them through one generic routine. A description
 * gives the target table and, for each field, its column, its conversion and its fallback values;
 * runImport turns that into a single prepared INSERT and executes it for each sheet row that has a
 * code. Category and fixed values come from the user's choice instead of the sheet, which is why
 * the template leaves those fields out. Problems inside a row are thrown as exceptions, so that
 * they leave the reader's callback, undo the transaction and end up as an ImportOutcome.
 */
#include "basicdata/ExcelImport.h"
#include "core/data/Dialect.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "platform/xlsx/Workbook.h"
#include "platform/xlsx/XlsWriter.h"

#include <stdexcept>

namespace {

using F = ImportField;

QString lines(std::initializer_list<const char *> parts)
{
    QStringList l;
    for (const char *p : parts)
        l << QString::fromUtf8(p);
    return l.join(QStringLiteral("\r\n"));
}

// Stored as text in the state columns of goods and partners; the first one is chosen at the start.
const QStringList UseStates = {QStringLiteral("启用"), QStringLiteral("停用")};

} // namespace

const ImportMember &goodsImport()
{
    // Built on the first call and kept for the life of the program, so callers may hold the
    // reference. The initialisers follow the member order of ImportMember and ImportField; entries
    // that stop after the column name are optional text, untrimmed, stored as empty text when
    // unmapped and as NULL when the cell is empty. The numbers after the list are positions in it:
    // code 0 and name 2, because the barcode stands between them. Inserting a field before the
    // name means adjusting them.
    static const ImportMember m{
        "frmExcelToSp", "货品资料导入", "ZlSpInfo", "Excel/商品资料模板.xls", "ZlSpClass",
        {
            {"货品编码", "cbbSpCode", "SpCode", F::Column, F::Trimmed, F::EmptyText, F::Null, "请选择商品编码对应的EXCEL列。"},
            {"货品条码", "cbbSpSn", "SpSN"},
            {"货品名称", "cbbSpName", "SpName", F::Column, F::Trimmed, F::EmptyText, F::Null, "请选择商品名称对应的EXCEL列。"},
            {"规格型号", "cbbSpKg", "SpKg"},
            {"所属类别", "cbbSpClass", "ClassID", F::Category, F::Trimmed, F::Null, F::Null,
             "请选择商品类别，如果没有商品类别请在商品资料中新增。"},
            {"货品品牌", "cbbSpPinPai", "SpPinPai"},
            {"货品颜色", "cbbSpColor", "SpColor"},
            {"使用状态", "cbbSpState", "SpState", F::Fixed, F::Trimmed, F::Null, F::Null, "请选择商品的使用状态。", UseStates},
            {"计量单位", "cbbSpDw", "SpDw"},
            {"预设进价", "cbbSpInPrice", "SpPrice", F::Column, F::Money, F::Zero, F::Zero},
            {"预设售价", "cbbSpOutPrice", "SpOutPrice", F::Column, F::Money, F::Zero, F::Zero},
            {"备注", "cbbSpNote", "SpNote", F::Column, F::Trimmed},
            {"库存上限", "cbbSpHi", "SpHi", F::Column, F::Number, F::Zero, F::Zero},
            {"库存下限", "cbbSpLow", "SpLow", F::Column, F::Number, F::Zero, F::Zero},
        },
        0, 2, {{"SpCount", 0}},
        "EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。", true, "导入商品资料成功。",
        QStringLiteral("导入商品资料失败：编码有重复，请检查EXCLE中编码列是否有重复或EXCEL中编码列与\n\r"
                       "软件中已存在的商品资料表编码列有重复。"),
        "", lines({"点打开要导入的EXCEL文件按钮选择要导入的商品文件，", "格式必须按照模版中的格式设置，请选择“打开导入模板”按钮",
                   "查看模版，其中商品编码，商品名称，所属类别，使用状态为必填项。",
                   "请检查待导入的商品资料文件是否规范，商品编码具有唯一性，不能重复。"})};
    return m;
}

const ImportMember &partnerImport()
{
    // The name directly follows the code here, hence 0 and 1. The discount falls back to 1 both
    // when unmapped and when the cell is empty, and the two money columns of the constants start
    // at 0 for every imported partner.
    static const ImportMember m{
        "frmExcelToCustom", "往来单位EXCEL文件导入", "ZlCustom", "Excel/往来单位模板.xls", "ZlCustomClass",
        {
            {"单位编码", "cbbCode", "CusCode", F::Column, F::Trimmed, F::EmptyText, F::Null, "请选择单位编码对应的EXCEL列。"},
            {"单位名称", "cbbName", "CusName", F::Column, F::Trimmed, F::EmptyText, F::Null, "请选择单位名称对应的EXCEL列。"},
            {"联系人", "cbbMan", "CusMan"},
            {"商品折扣", "cbbJK", "CusPrice", F::Column, F::Money, F::One, F::One},
            {"所属类别", "cbbClass", "ClassID", F::Category, F::Trimmed, F::Null, F::Null,
             "请选择往来单位类别，如果没有单位类别请在基础资料中新增。"},
            {"联系电话", "cbbPhone", "CusPhone"},
            {"联系地址", "cbbAddr", "CusAddr"},
            {"使用状态", "cbbState", "CusState", F::Fixed, F::Trimmed, F::Null, F::Null, "请选择往来单位的使用状态。", UseStates},
            {"电子邮箱", "cbbEmail", "CusEmail"},
            {"传真", "cbbFax", "CusFax"},
            {"网址", "cbbURL", "CusUrl"},
            {"开户行", "cbbBank", "CusBank", F::Column, F::Trimmed},
            {"税号", "cbbTax", "CusTaxNo", F::Column, F::Trimmed},
            {"帐号", "cbbBankNo", "CusAccNo", F::Column, F::Trimmed},
            {"备注", "cbbNote", "CusNote", F::Column, F::Trimmed},
        },
        0, 1, {{"YsMoney", 0}, {"YfMoney", 0}},
        "EXCEL文件中的单位名称字段为空，不能导入。请填好EXCEL列。", false, "导入往来单位资料成功。",
        QStringLiteral("导入往来单位资料失败：编码有重复，请检查EXCEL文件中的编码列\n\r"
                       "是否有重复值或EXCEL中的编码列与软件中已存在的客户，供应商编码列有重复。"),
        "", lines({"点打开要导入的EXCEL文件按钮选择要导入的往来单位信息文件，", "格式必须按照模版中的格式设置，请选择“打开导入模板”按钮",
                   "查看模版，其中单位编码，单位名称，所属类别，使用状态为必选项。",
                   "请检查待导入的资料文件是否规范，单位编码具有唯一性，不能重复。"})};
    return m;
}

const ImportMember &employeeImport()
{
    // With no duplicate text, a repeated code is reported like any other database failure: the
    // prefix, the engine's reason and the row. An unmapped hire date becomes the time of the
    // import, while an empty cell in a mapped column becomes NULL.
    static const ImportMember m{
        "frmExceltoEmp", "职员信息EXCEL文件导入", "ZlEmployee", "Excel/职员模板.xls", "ZlEmployeeClass",
        {
            {"工号", "cbbCode", "EmpCode", F::Column, F::Trimmed, F::EmptyText, F::Null, "请选择工号对应的EXCEL列。"},
            {"姓名", "cbbName", "EmpName", F::Column, F::Trimmed, F::EmptyText, F::Null, "请选择姓名对应的EXCEL列。"},
            {"姓别", "cbbSex", "EmpSex", F::Fixed, F::Trimmed, F::Null, F::Null, "请选择性别对应的EXCEL列。",
             {QStringLiteral("男性"), QStringLiteral("女性"), QStringLiteral("未知")}},
            {"联系电话", "cbbPhone", "EmpPhone"},
            {"所属类别", "cbbClass", "ClassID", F::Category, F::Trimmed, F::Null, F::Null,
             "请选择职员类别，如果没有职员类别请在类别资料中新增。"},
            {"联系地址", "cbbAddr", "EmpAddr"},
            {"入职日期", "cbbDate", "EmpInDate", F::Column, F::DateTime, F::Now, F::Null},
            {"使用状态", "cbbState", "EmpState", F::Fixed, F::Trimmed, F::Null, F::Null, "请选择职员的在职状态。",
             {QStringLiteral("在职"), QStringLiteral("离职")}},
            {"备注", "cbbNote", "EmpNote"},
        },
        0, 1, {},
        "EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。", false, "导入职员信息成功。", QString(),
        "导入职员信息失败：",
        lines({"点打开要导入的EXCEL文件按钮选择要导入的商品文件，", "格式必须按照模版中的格式设置，请选择“打开导入模板”按钮",
               "查看模版，其中工号，姓名，性别，所属类别，使用状态为必填项。",
               "请检查待导入的资料文件是否规范，工号具有唯一性，不能重复。"})};
    return m;
}

bool writeImportTemplate(const ImportMember &member, const QString &fileName, QString *error)
{
    // Category and fixed fields are skipped because no cell is read for them; for goods that
    // leaves 12 of the 14 labels.
    QVariantList header;
    for (const auto &f : member.fields)
        if (f.kind == ImportField::Column)
            header << QString::fromUtf8(f.label);
    return workbook::writeXls(fileName, {{QStringLiteral("Sheet1"), {header}}}, false, error);
}

namespace {

// A refusal of one row: the whole import goes back.
struct RowRefused : std::runtime_error {
    // The text travels through what() as UTF-8 and is turned back with fromStdString, so Chinese
    // messages survive.
    RowRefused(const QString &m, bool error) : std::runtime_error(m.toStdString()), errorBox(error) {}
    bool errorBox;
};

QString rowTag(int sheetRow, const QString &code)
{
    return QStringLiteral("（第%1行，编码“%2”）").arg(sheetRow).arg(code);
}

// An empty QVariant is stored as NULL, which differs from EmptyText. The time is passed in so that
// all rows of one import share it.
QVariant valueOf(ImportField::Value v, const QDateTime &now)
{
    switch (v) {
    case ImportField::Null: return {};
    case ImportField::EmptyText: return QString();
    case ImportField::Zero: return db::Money().toVariant();
    case ImportField::One: return db::Money::fromInt(1).toVariant();
    case ImportField::Now: return now;
    }
    return {};
}

bool parseDate(const QString &text, QDateTime *out)
{
    // A pattern must match the whole text, so the order can't cut a time off: "2024-3-5 8:30"
    // fails the first pattern for lack of seconds and matches the second. A date alone gets
    // midnight.
    const QString t = text.trimmed();
    for (const char *f : {"yyyy-M-d H:m:s", "yyyy-M-d H:m", "yyyy-M-d", "yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) {
            *out = dt;
            return true;
        }
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) {
            *out = QDateTime(d, QTime(0, 0));
            return true;
        }
    }
    return false;
}

// The value a mapped cell gives its column; throws RowRefused when it does not convert.
QVariant cellValue(const ImportField &f, const workbook::Cell &cell, const QDateTime &now, const QString &title,
                   int sheetRow, const QString &code)
{
    using workbook::Cell;
    // Only a mapped field reaches this point, so an empty cell takes emptyCell and not the
    // unmapped value.
    if (cell.isEmpty())
        return valueOf(f.emptyCell, now);
    // It never returns; the QVariant return type only lets the cases below write "return
    // refuse(...)".
    auto refuse = [&](const QString &what) -> QVariant {
        // The four texts go in through one arg call, so a "%5" inside a cell's own text isn't
        // taken for a placeholder.
        throw RowRefused(QStringLiteral("第%1行（编码“%2”）“%3”列的值“%4”不是有效的%5，不能导入。")
                             .arg(sheetRow)
                             .arg(code, title, cell.text(), what),
                         false);
    };
    // Checked before the switch, so an error cell is refused even for plain text fields.
    if (cell.type == Cell::Error)
        return refuse(QStringLiteral("数据"));
    switch (f.take) {
    case ImportField::Trimmed: return cell.text().trimmed();
    case ImportField::Untrimmed: return cell.text();
    case ImportField::Money: {
        db::Money m;
        // A numeric cell is converted directly, while a text cell must parse as an amount. Every
        // other cell type is refused.
        if (cell.type == Cell::Number)
            return db::Money::fromDouble(cell.value.toDouble()).toVariant();
        if (cell.type == Cell::Text && db::Money::parse(cell.text().trimmed(), &m))
            return m.toVariant();
        return refuse(QStringLiteral("金额"));
    }
    case ImportField::Number: {
        bool ok = false;
        // ok is set only by the text conversion, so the test below accepts a numeric cell by its
        // type and a text cell by its successful conversion.
        const double d = cell.type == Cell::Number ? cell.value.toDouble()
                         : cell.type == Cell::Text ? cell.text().trimmed().toDouble(&ok)
                                                   : 0;
        if (cell.type == Cell::Number || ok)
            return d;
        return refuse(QStringLiteral("数值"));
    }
    case ImportField::DateTime: {
        QDateTime dt;
        // Only real date cells and text in one of parseDate's patterns are taken; a plain number
        // is refused, not read as a day count.
        if (cell.type == Cell::DateTime)
            return cell.value.toDateTime();
        if (cell.type == Cell::Text && parseDate(cell.text(), &dt))
            return dt;
        return refuse(QStringLiteral("日期"));
    }
    }
    return {};
}

} // namespace

// The missing warnings of the fields aren't looked at here: an unmapped field simply gets its
// fallback, and a fixed field without a choice gets empty text. Required choices have to be
// settled before the call.
ImportOutcome runImport(db::Connection &con, const ImportMember &member, workbook::Reader &reader,
                        const ImportChoice &choice)
{
    ImportOutcome out;
    // Columns from the description: the stamps, the constants, then each field once.
    QStringList cols{QStringLiteral("InputDate"), QStringLiteral("LastModDate"), QStringLiteral("OperMan")};
    // The order of cols is also the order of the parameters, so the bind calls below must follow
    // it: three stamps, the constants, the fields.
    for (const auto &c : member.constants)
        cols << QString::fromLatin1(c.first);
    for (const auto &f : member.fields)
        cols << QString::fromLatin1(f.column);
    QStringList params;
    for (int i = 0; i < cols.size(); ++i)
        params << QStringLiteral(":p%1").arg(i);
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(QString::fromLatin1(member.table), cols.join(QStringLiteral(", ")),
                                 params.join(QStringLiteral(", ")));
    // Parameter number of the first field. Goods have one constant, so SpCode is :p4; partners
    // have two and start at :p5; employees have none and start at :p3.
    const int fixedBase = 3 + int(member.constants.size());

    // Declared outside the try block so that the handlers can still name the row; 0 means no row
    // had been started and no row is named.
    int currentRow = 0;
    QString currentCode;
    // The special duplicate text replaces the engine's reason only for a unique violation and only
    // for members that have such a text. Other failures of those members show the reason without a
    // prefix.
    auto failed = [&](const QString &reason, bool duplicate) {
        out.kind = ImportOutcome::Failed;
        out.errorBox = true;
        out.imported = 0;
        const QString where = currentRow ? rowTag(currentRow, currentCode) : QString();
        if (!member.duplicate.isEmpty())
            out.message = (duplicate ? member.duplicate : reason) + where;
        else
            out.message = QString::fromUtf8(member.failurePrefix) + reason + where;
    };
    try {
        // Being local to the try block, the transaction is already undone when a handler runs, so
        // a handler only has to fill in the outcome.
        db::Transaction t(con);
        // Prepared once, run for every row.
        db::Query insert(con, sql);
        auto bind = [&](int i, const QVariant &v) { insert.bind(params[i], v); };
        // Values every row shares.
        bind(0, choice.now);
        bind(1, choice.now);
        bind(2, choice.operatorName);
        for (int i = 0; i < int(member.constants.size()); ++i)
            bind(3 + i, member.constants[i].second);
        // Filled by the first callback and read by the second, where it supplies the column title
        // for a refusal.
        QStringList header;
        reader.readRows(
            choice.sheet, [&](const QStringList &h) { header = h; },
            [&](int sheetRow, const workbook::Row &row) {
                // Gives null both for an unmapped field and for a row too short to hold the
                // column, so the field loop treats the two alike.
                auto cellAt = [&](int field) -> const workbook::Cell * {
                    const int c = field < int(choice.columns.size()) ? choice.columns[field] : -1;
                    return c >= 0 && c < int(row.size()) ? &row[c] : nullptr;
                };
                const workbook::Cell *codeCell = cellAt(member.codeField);
                const QString code = codeCell ? codeCell->text().trimmed() : QString();
                // A row without a code is passed over without being counted, whatever its other
                // cells hold; returning true goes on to the next row.
                if (code.isEmpty())
                    return true;
                // Set before anything in the row can fail, so a refused insert is reported with
                // the right row and code.
                currentRow = sheetRow;
                currentCode = code;
                const workbook::Cell *nameCell = cellAt(member.nameField);
                if (!nameCell || nameCell->text().trimmed().isEmpty())
                    throw RowRefused(QString::fromUtf8(member.blankName) + rowTag(sheetRow, code), member.blankNameIsError);
                for (int i = 0; i < int(member.fields.size()); ++i) {
                    const ImportField &f = member.fields[i];
                    QVariant v;
                    // The code is handled first and uses the trimmed text tested above, so the
                    // stored code is the same one the messages show.
                    if (i == member.codeField)
                        v = code;
                    else if (f.kind == ImportField::Category)
                        v = choice.classId;
                    else if (f.kind == ImportField::Fixed)
                        v = i < int(choice.fixed.size()) ? choice.fixed[i].trimmed() : QString();
                    else if (const workbook::Cell *cell = cellAt(i))
                        v = cellValue(f, *cell, choice.now, header.value(choice.columns[i]), sheetRow, code);
                    else
                        v = valueOf(f.unmapped, choice.now);
                    bind(fixedBase + i, v);
                }
                insert.exec();
                // Counts executed inserts, which aren't final until the commit; for that reason
                // each failure path sets it back to 0.
                ++out.imported;
                return true;
            });
        // Reached only when every row went through; kind then keeps its initial Ok and imported
        // holds the count.
        t.commit();
    } catch (const RowRefused &e) {
        out.kind = ImportOutcome::Refused;
        out.message = QString::fromStdString(e.what());
        out.errorBox = e.errorBox;
        out.imported = 0;
    } catch (const db::DbError &e) {
        // The engine's own code tells a duplicate key apart.
        failed(e.message(), Dialect::isUniqueViolation(e.code(), con.engine()));
    } catch (const workbook::Error &e) {
        out.kind = ImportOutcome::Failed;
        out.errorBox = true;
        out.imported = 0;
        // No row is named here, since the trouble lies in the workbook. The prefix is added only
        // for members without a duplicate text, as in the database case.
        out.message = member.duplicate.isEmpty() ? QString::fromUtf8(member.failurePrefix) + e.message() : e.message();
    }
    return out;
}
