/*
 * Moves values between Qt types and the two C database libraries, SQLite and libpq, and turns
 * their failures into DbError. On the way in, a QVariant or a raw money count becomes a bound
 * SQLite parameter or an entry in the PgParams arrays. On the way out, columns become QVariants,
 * cells of a Cells::Writer or raw money counts. Money is written as four-place decimal text and
 * read back from text by integer arithmetic where its shape allows. Several binders hand the
 * library a pointer instead of a copy, so the buffers behind them must outlive the statement's use
 * of them.
 */
#include "platform/db/Native.h"
#include "platform/db/Query.h"
#include "platform/db/Money.h"

#include <QDate>
#include <QDateTime>
#include <charconv>
#include <cstdint>
#include <type_traits>
#include <cstring>

namespace db::native {

namespace {
// PostgreSQL's type numbers (pg_type.oid), fixed since forever.
enum : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24, OidOid = 26,
    XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701, DateOid = 1082, TimeOid = 1083,
    TimestampOid = 1114, TimestampTzOid = 1184, TimeTzOid = 1266, NumericOid = 1700
};

// A lone half of a UTF-16 pair has no form in UTF-8: both engines store U+FFFD in its place,
// so what is read back is what was stored (SQLite would take the half as it is, and its
// bytes could swallow the next letter).
bool hasLoneSurrogate(const QString &s)
{
    const QChar *p = s.constData();
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!p[i].isSurrogate())
            continue;
        // A sound pair is stepped over as a whole. A low half met at the top of the loop therefore
        // has no high half before it and counts as lone.
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// Each lone half is replaced by one unit, so the length stays the same. The copy shares its data
// with `s` until data() detaches it, so the caller's string is not changed.
QString withoutLoneSurrogates(const QString &s)
{
    QString out = s;
    QChar *p = out.data();
    const qsizetype n = out.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!p[i].isSurrogate())
            continue;
        if (p[i].isHighSurrogate() && i + 1 < n && p[i + 1].isLowSurrogate())
            ++i;
        else
            p[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// Null gives a null QString, so callers can test isEmpty() whether the library had no text or a
// blank one. Trimming drops the line end that libpq puts after its messages.
QString trimmedUtf8(const char *s)
{
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// "[-]digits[.digits]" exactly, rounded half to even at four places; false for any other
// shape (the caller then takes the slow path).
bool parseDecimal(const char *s, int n, std::int64_t *raw)
{
    // The sign is only noted here and applied after rounding, so a figure and its negative round
    // to the same magnitude.
    int i = 0;
    bool neg = false;
    if (i < n && (s[i] == '-' || s[i] == '+'))
        neg = s[i++] == '-';
    std::int64_t whole = 0;
    int digits = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i, ++digits) {
        // Fifteen digits keep `whole` well inside 64 bits. Leading zeros count too, so a longer
        // run goes to the slow path even when its value is small.
        if (digits >= 15)
            return false;
        whole = whole * 10 + (s[i] - '0');
    }
    std::int64_t frac = 0;
    int places = 0;
    bool more = false, half = false, beyondHalf = false;
    if (i < n && s[i] == '.') {
        for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (places < 4) {
                frac = frac * 10 + (s[i] - '0');
                ++places;
            } else if (!more) {
                // The fifth place decides the rounding: above 5 goes up, below 5 stays, and
                // exactly 5 is a tie unless a later digit is not zero. So 0.000051 becomes 0.0001,
                // while 0.00005 remains a tie.
                more = true;
                half = s[i] == '5';
                beyondHalf = s[i] > '5';
            } else if (s[i] != '0') {
                beyondHalf = beyondHalf || half;
            }
        }
    }
    // Everything must have been consumed and at least one digit seen among the first places: "5."
    // and ".5" pass, while "", "-", "." and "1e3" do not.
    if (i != n || (digits == 0 && places == 0))
        return false;
    // Missing places are filled with zeros so that `frac` counts ten-thousandths: "12.3" gives 3,
    // then 3000, and the raw count becomes 123000.
    for (; places < 4; ++places)
        frac *= 10;
    // Fifteen whole digits times 10000 can exceed 64 bits, so the sum is made in 128 bits and
    // checked against the range before it is narrowed.
    __int128 r = __int128(whole) * Money::Scale + frac;
    // On a tie the last kept digit decides: 1.23455 has raw count 12345, which is odd, and becomes
    // 12346; 1.23445 has 12344, which is even, and stays.
    if (more && (beyondHalf || (half && (r % 2 != 0))))
        ++r;
    if (!Money::fits(r))
        return false;   // the slow path refuses it
    *raw = std::int64_t(neg ? -r : r);
    return true;
}

// The fast path covers plain decimals. Other text goes through Money::fromVariant, which also
// reads commas and exponents, gives 0 for text that is no number and throws MoneyRangeError for a
// number beyond the range.
std::int64_t moneyOf(const char *s, int n)
{
    std::int64_t raw = 0;
    if (parseDecimal(s, n, &raw))
        return raw;
    return Money::fromVariant(QString::fromUtf8(s, n)).raw();
}

// "2026-12-15 09:30:00[.123456]" as PostgreSQL and this layer write it.
QDateTime parseStamp(const char *s, int n)
{
    // Returns -1 for a missing or non-digit character, so one test for negative fields below
    // rejects a malformed stamp.
    auto num = [&](int at, int len) {
        int v = 0;
        for (int k = at; k < at + len; ++k) {
            if (k >= n || s[k] < '0' || s[k] > '9')
                return -1;
            v = v * 10 + (s[k] - '0');
        }
        return v;
    };
    // The length is tested first, since the separators are read at fixed positions up to index 16.
    if (n >= 19 && s[4] == '-' && s[7] == '-' && (s[10] == ' ' || s[10] == 'T') && s[13] == ':' && s[16] == ':') {
        const int y = num(0, 4), mo = num(5, 2), d = num(8, 2), h = num(11, 2), mi = num(14, 2), se = num(17, 2);
        int ms = 0, at = 19;
        if (at < n && s[at] == '.') {
            int scale = 100;
            // Digits weigh 100, 10 and 1, then `scale` reaches 0 and the rest is skipped:
            // ".123456" gives 123 ms, cut and not rounded, and ".5" gives 500.
            for (++at; at < n && s[at] >= '0' && s[at] <= '9'; ++at, scale /= 10)
                ms += scale > 0 ? (s[at] - '0') * scale : 0;
        }
        // Text left after the fraction, such as a zone, or a field that is no number sends the
        // stamp to Qt's ISO parser instead.
        if (at == n && y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && se >= 0)
            return QDateTime(QDate(y, mo, d), QTime(h, mi, se, ms));
    }
    return QDateTime::fromString(QString::fromLatin1(s, n), Qt::ISODate);
}

// A QVariant built from a type alone is null but still carries that type, so a NULL cell keeps the
// type of its column.
QVariant nullOf(QMetaType t) { return QVariant(t); }

// A null string or byte array and a date or time that is no valid one are bound as NULL,
// as a null value is.
bool boundNull(const QVariant &v)
{
    // In Qt 6 QVariant::isNull() does not look inside the held value: a variant holding a null
    // QString is itself not null. Hence the checks by type below. An empty but non-null string is
    // not NULL and is bound as ''.
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate: return !static_cast<const QDate *>(v.constData())->isValid();
    case QMetaType::QTime: return !static_cast<const QTime *>(v.constData())->isValid();
    case QMetaType::QDateTime: return !static_cast<const QDateTime *>(v.constData())->isValid();
    default: return false;
    }
}
} // namespace

// The engines speak English: the user reads what happened in the program's words first,
// the engine's own text after them.
DbError liteError(sqlite3 *db)
{
    // SQLite keeps the message and the code per connection, and a later call on it may replace
    // them. Build the error straight after the call that failed.
    const QString why = trimmedUtf8(sqlite3_errmsg(db));
    const int code = sqlite3_extended_errcode(db);
    QString words;
    // The low byte of an extended code is the primary one: a unique violation, 2067, masks to 19,
    // SQLITE_CONSTRAINT. The full extended code still goes into the DbError.
    switch (code & 0xff) {
    case SQLITE_FULL: words = QStringLiteral("磁盘已满，数据无法写入"); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError(QStringLiteral("账套正被其他程序使用，请稍后再试。")
                           + (why.isEmpty() ? QString() : QStringLiteral("（%1）").arg(why)),
                       QString::number(code));
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: words = QStringLiteral("数据库文件已损坏或不是数据库"); break;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM: words = QStringLiteral("无法读写数据库文件"); break;
    case SQLITE_CONSTRAINT: words = QStringLiteral("数据不符合数据库的约束"); break;
    default: words = QStringLiteral("数据库操作失败"); break;
    }
    return DbError(why.isEmpty() ? words + QStringLiteral("。") : words + QStringLiteral("：") + why, QString::number(code));
}

// Reads the answers of a libpq pipeline up to its sync mark. Each result other than that mark is
// passed to `take`, which then owns it and must call PQclear; the mark is cleared here.
void pgPipelineAnswers(PGconn *conn, const std::function<void(PGresult *)> &take)
{
    // PQgetResult returns null after each statement's results, so one null does not end the
    // pipeline. Three in a row do, which keeps the loop from running on when no sync mark arrives.
    for (int nulls = 0; nulls < 3;) {
        PGresult *res = PQgetResult(conn);
        if (!res) {
            ++nulls;
            continue;
        }
        nulls = 0;
        if (PQresultStatus(res) == PGRES_PIPELINE_SYNC) {
            PQclear(res);
            break;
        }
        take(res);
        // A broken session will not deliver its sync mark, so reading stops as soon as the failing
        // result has been handed over.
        if (PQstatus(conn) != CONNECTION_OK)
            break;
    }
}

// The reason is sought in order: the server's primary sentence with its detail, the whole message
// of the result, then the connection's last message. `res` may be null, which is reported as a
// connection failure. The SQLSTATE picks the user's words and is kept as the code of the DbError.
DbError pgError(PGconn *conn, const PGresult *res)
{
    // The server's own sentence and its detail, without the severity word before them.
    QString why = trimmedUtf8(res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr);
    if (const QString detail = trimmedUtf8(res ? PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL) : nullptr);
        !why.isEmpty() && !detail.isEmpty())
        why += QLatin1Char(' ') + detail;
    if (why.isEmpty())
        why = trimmedUtf8(res ? PQresultErrorMessage(res) : nullptr);
    if (why.isEmpty())
        why = trimmedUtf8(PQerrorMessage(conn));
    // libpq's hints stand on lines of their own: they follow the reason on its line, so no
    // line of the message is the engine's alone.
    why = why.simplified();
    const char *state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    // libpq's own failure of a session that broke carries no code: it is one of connection.
    if (!state && conn && PQstatus(conn) == CONNECTION_BAD)
        state = "08006";
    // The first two characters of an SQLSTATE are its class, hence the prefix tests: 23505 and
    // 23503 both fall under "23". 57P01, a server shutdown, counts as a connection failure, while
    // 57014 is a cancelled statement and is matched in full further down.
    const QByteArray s = state ? QByteArray(state) : QByteArray();
    QString words;
    if (!res || s.startsWith("08") || s.startsWith("57P"))
        words = QStringLiteral("与数据库服务器的连接出错");
    else if (s == "22003")
        words = QStringLiteral("数值超出范围");
    else if (s.startsWith("23"))
        words = QStringLiteral("数据不符合数据库的约束");
    else if (s == "40001" || s == "40P01")
        words = QStringLiteral("与其他用户的操作冲突，请重试");
    else if (s == "57014" || s == "55P03")
        words = QStringLiteral("数据库操作超时或被取消");
    else if (s.startsWith("28"))
        words = QStringLiteral("数据库服务器拒绝了登录");
    else if (s == "53100")
        words = QStringLiteral("数据库服务器的磁盘已满");
    else
        words = QStringLiteral("数据库服务器报告错误");
    return DbError(why.isEmpty() ? words + QStringLiteral("。") : words + QStringLiteral("：") + why,
                   state ? QString::fromLatin1(state) : QString());
}

// Writes "[-]whole.ffff" and returns its length; no zero byte is added. Twenty-four bytes are
// enough for any 64-bit count: a sign, 15 whole digits, the point and 4 places make 21. For
// example -123456 gives "-12.3456".
int moneyText(std::int64_t raw, char *buf)
{
    char *p = buf;
    // Negated as unsigned, because the least 64-bit value has no positive counterpart in the
    // signed type.
    std::uint64_t u = raw < 0 ? std::uint64_t(0) - std::uint64_t(raw) : std::uint64_t(raw);
    if (raw < 0)
        *p++ = '-';
    p = std::to_chars(p, buf + 24, u / std::uint64_t(Money::Scale)).ptr;
    // The sign was written from `raw` and not from the whole part, so -5 comes out as "-0.0005".
    // The four digits are written singly to keep leading zeros.
    const unsigned frac = unsigned(u % std::uint64_t(Money::Scale));
    *p++ = '.';
    p[0] = char('0' + frac / 1000);
    p[1] = char('0' + frac / 100 % 10);
    p[2] = char('0' + frac / 10 % 10);
    p[3] = char('0' + frac % 10);
    return int(p + 4 - buf);
}

// ---- SQLite ----

void bindLite(sqlite3_stmt *st, int pos, const QVariant &v)
{
    if (boundNull(v)) {
        sqlite3_bind_null(st, pos);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, pos, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
        sqlite3_bind_int(st, pos, v.toInt());
        return;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        sqlite3_bind_int64(st, pos, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, pos, v.toDouble());
        return;
    case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(v.constData());
        static const char16_t empty[1] = {0};
        if (hasLoneSurrogate(*s)) {
            const QString fixed = withoutLoneSurrogates(*s);
            // `fixed` ends with this block, so SQLite must take its own copy.
            sqlite3_bind_text16(st, pos, fixed.utf16(), int(fixed.size() * 2), SQLITE_TRANSIENT);
            return;
        }
        const void *text = s->isNull() ? static_cast<const void *>(empty) : static_cast<const void *>(s->utf16());
        // SQLITE_STATIC makes no copy: the string inside the caller's variant must stay alive and
        // unchanged until the parameter is bound again or the statement is finalized.
        sqlite3_bind_text16(st, pos, text, int(s->size() * 2), SQLITE_STATIC);
        return;
    }
    case QMetaType::QByteArray: {
        const QByteArray *b = static_cast<const QByteArray *>(v.constData());
        sqlite3_bind_blob(st, pos, b->constData(), int(b->size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        // Year-first text of fixed width sorts in time order. Milliseconds are dropped here,
        // whereas PgParams::set keeps them.
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, pos, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    }
}

// Bound as text so the figure does not pass through a double on its way to SQLite. The buffer is
// local, hence SQLITE_TRANSIENT.
void bindLiteMoney(sqlite3_stmt *st, int pos, std::int64_t raw)
{
    char buf[24];
    const int n = moneyText(raw, buf);
    sqlite3_bind_text(st, pos, buf, n, SQLITE_TRANSIENT);
}

namespace {
// UTF-16 without lone halves into UTF-8, into `out` (grown as needed, its room kept).
int utf8Into(QStringView in, QByteArray &out)
{
    // One UTF-16 unit needs at most 3 bytes, and a pair takes 4 for its two units, so three times
    // the length always suffices. `out` may stay longer than the text: use the returned count, not
    // out.size().
    if (out.size() < in.size() * 3)
        out.resize(in.size() * 3);
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    const char16_t *p = in.utf16(), *end = p + in.size();
    unsigned char *const start = o;
    while (p < end) {
        const char32_t c = *p++;
        if (c < 0x80) {
            *o++ = static_cast<unsigned char>(c);
        } else if (c < 0x800) {
            *o++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            // Lone halves must have been replaced beforehand, for the last branch would encode one
            // as three bytes that are not valid UTF-8.
            const char32_t u = QChar::surrogateToUcs4(char16_t(c), *p++);
            *o++ = static_cast<unsigned char>(0xF0 | (u >> 18));
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 12) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            *o++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *o++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *o++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
        }
    }
    return int(o - start);
}
} // namespace

// Writes strings into `store` and binds them without a copy; other values and nulls take the plain
// overload. `store` must stay untouched until the position is bound again or the statement is
// finalized, so parameters of one statement cannot share a store.
void bindLite(sqlite3_stmt *st, int pos, const QVariant &v, QByteArray &store)
{
    if (v.typeId() != QMetaType::QString || boundNull(v)) {
        bindLite(st, pos, v);
        return;
    }
    const QString &s = *static_cast<const QString *>(v.constData());
    const int n = hasLoneSurrogate(s) ? utf8Into(withoutLoneSurrogates(s), store) : utf8Into(s, store);
    sqlite3_bind_text(st, pos, store.constData(), n, SQLITE_STATIC);
}

// The store only grows, so repeated rows reuse its room. It is bound without a copy under the same
// lifetime rule as the string overload.
void bindLiteMoney(sqlite3_stmt *st, int pos, std::int64_t raw, QByteArray &store)
{
    if (store.size() < 24)
        store.resize(24);
    const int n = moneyText(raw, store.data());
    sqlite3_bind_text(st, pos, store.constData(), n, SQLITE_STATIC);
}

QVariant liteValue(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_NULL:
        // SQLite's NULL has no type of its own, so it is given as a null string; liteCells does
        // the same.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col)));
    default: {
        // The text is fetched before its size, because sqlite3_column_text may convert the value
        // and the byte count must be that of the converted form.
        const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
        return QVariant(QString::fromUtf8(t, sqlite3_column_bytes(st, col)));
    }
    }
}

// Uses the same mapping as liteValue but writes common kinds straight into the row without
// building a QVariant. Keep the two in step.
void liteCells(sqlite3_stmt *st, int n, Cells::Writer &row)
{
    for (int col = 0; col < n; ++col) {
        switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER:
            row.putLongLong(col, sqlite3_column_int64(st, col));
            break;
        case SQLITE_FLOAT:
            row.putDouble(col, sqlite3_column_double(st, col));
            break;
        case SQLITE_NULL:
            row.putNull(col, QMetaType::QString);
            break;
        case SQLITE_TEXT: {
            const char *t = reinterpret_cast<const char *>(sqlite3_column_text(st, col));
            row.putText(col, t, sqlite3_column_bytes(st, col));
            break;
        }
        default:
            row.putOther(col, liteValue(st, col));
            break;
        }
    }
}

// The declared type comes first, with storedType asked before the declaration's own words. An
// expression has no declaration, so its type is taken from the current value. An invalid type
// means it cannot be told yet, as for a NULL or before a row is there.
QMetaType liteType(sqlite3_stmt *st, int col, bool onRow)
{
    if (const char *decl = sqlite3_column_decltype(st, col); decl && *decl) {
        const char *table = sqlite3_column_table_name(st, col);
        const char *origin = sqlite3_column_origin_name(st, col);
        if (table && origin) {
            const QMetaType stored = storedType(QString::fromUtf8(table), QString::fromUtf8(origin));
            if (stored.isValid())
                return stored;
        }
        const QByteArray t = QByteArray(decl).toLower();
        // Whole words are compared except for numeric, which usually carries its precision:
        // "NUMERIC(19,4)" matches by its prefix. Something like "varchar(40)" falls through to a
        // string.
        if (t == "integer" || t == "int")
            return QMetaType(QMetaType::Int);
        if (t == "double" || t == "float" || t == "real" || t.startsWith("numeric"))
            return QMetaType(QMetaType::Double);
        if (t == "blob")
            return QMetaType(QMetaType::QByteArray);
        if (t == "boolean" || t == "bool")
            return QMetaType(QMetaType::Bool);
        return QMetaType(QMetaType::QString);
    }
    // sqlite3_column_type is defined only while the statement stands on a row, so `onRow` must be
    // true only then.
    if (!onRow)
        return QMetaType();
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return QMetaType(QMetaType::Int);
    case SQLITE_FLOAT: return QMetaType(QMetaType::Double);
    case SQLITE_BLOB: return QMetaType(QMetaType::QByteArray);
    case SQLITE_TEXT: return QMetaType(QMetaType::QString);
    default: return QMetaType();
    }
}

// Returns ten-thousandths: an integer 5 gives 50000. NULL counts as 0, and a figure beyond the
// range throws MoneyRangeError.
std::int64_t liteMoney(sqlite3_stmt *st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return Money::fromVariant(qlonglong(sqlite3_column_int64(st, col))).raw();
    case SQLITE_FLOAT:
        return Money::fromVariant(sqlite3_column_double(st, col)).raw();
    case SQLITE_NULL:
        return 0;
    default:
        return moneyOf(reinterpret_cast<const char *>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
    }
}

sqlite3_stmt *litePrepare(sqlite3 *db, const QByteArray &text)
{
    sqlite3_stmt *st = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, &tail) != SQLITE_OK)
        throw liteError(db);
    // Empty text or a mere comment prepares without error but yields no statement.
    if (!st)
        throw DbError(QStringLiteral("没有要执行的语句"));
    // SQLite compiles the first statement and leaves the rest in `tail`. Only blanks and
    // semicolons may follow, so "SELECT 1; " passes and "SELECT 1; SELECT 2" is refused. The
    // prepared statement is finalized before the throw; otherwise the caller owns it.
    for (const char *p = tail; p && p < text.constData() + text.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r' && *p != ';') {
            sqlite3_finalize(st);
            throw DbError(QStringLiteral("一次只能执行一条语句"));
        }
    }
    return st;
}

// ---- PostgreSQL ----

void PgParams::resize(int n)
{
    // The three arrays run in parallel by parameter index. Every position starts as a null
    // pointer, which libpq sends as NULL, and must be set again after a resize.
    m_store.resize(n);
    m_values.assign(n, nullptr);
    m_lengths.assign(n, 0);
    m_formats.assign(n, 0);
}

void PgParams::setText(int i, const char *data, int len)
{
    QByteArray &b = m_store[i];
    b.resize(len);   // keeps its capacity: rows of one statement reuse their buffers
    std::memcpy(b.data(), data, len);
    // libpq reads a text parameter up to its zero byte and ignores the length. QByteArray keeps
    // such a byte after its contents, so text without one may be passed in.
    m_values[i] = b.constData();
    m_lengths[i] = len;
    m_formats[i] = 0;
}

void PgParams::setMoney(int i, std::int64_t raw)
{
    char buf[24];
    setText(i, buf, moneyText(raw, buf));
}

void PgParams::set(int i, const QVariant &v)
{
    if (boundNull(v)) {
        m_values[i] = nullptr;
        m_lengths[i] = 0;
        m_formats[i] = 0;
        return;
    }
    char buf[40];
    switch (v.typeId()) {
    case QMetaType::Bool:
        setText(i, v.toBool() ? "t" : "f", 1);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::Long:
    case QMetaType::LongLong:
        setText(i, buf, int(std::to_chars(buf, buf + sizeof buf, v.toLongLong()).ptr - buf));
        return;
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        setText(i, buf, int(std::to_chars(buf, buf + sizeof buf, v.toULongLong()).ptr - buf));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        // to_chars writes the shortest text that reads back as the same double, such as "0.1", and
        // at most 24 characters of it.
        setText(i, buf, int(std::to_chars(buf, buf + sizeof buf, v.toDouble()).ptr - buf));
        return;
    case QMetaType::QString: {
        const QString *s = static_cast<const QString *>(v.constData());
        QByteArray &b = m_store[i];
        // Written over the position's last text, its room kept: values are bound by the row.
        const int n = hasLoneSurrogate(*s) ? utf8Into(withoutLoneSurrogates(*s), b) : utf8Into(*s, b);
        // utf8Into may leave old bytes behind the new text, so the buffer is cut and ended by
        // hand. The length leaves out the zero byte.
        b.resize(n + 1);
        b[n] = '\0';
        m_values[i] = b.constData();
        m_lengths[i] = n;
        m_formats[i] = 0;
        return;
    }
    case QMetaType::QByteArray:
        m_store[i] = *static_cast<const QByteArray *>(v.constData());
        m_values[i] = m_store[i].constData();
        m_lengths[i] = int(m_store[i].size());
        // Format 1 is binary: the bytes go unescaped and the length counts. The other branches set
        // 0 again, since the position may have held bytes in the row before.
        m_formats[i] = 1;
        return;
    case QMetaType::QDate:
        m_store[i] = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
        break;
    case QMetaType::QDateTime:
        // Stored as local wall-clock time, without a zone.
        m_store[i] = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")).toLatin1();
        break;
    default:
        m_store[i] = v.toString().toUtf8();
        break;
    }
    m_values[i] = m_store[i].constData();
    m_lengths[i] = int(m_store[i].size());
    m_formats[i] = 0;
}

// NUMERIC is given as a double for general use; pgMoney reads the column's text instead where the
// exact figure matters.
QMetaType pgType(Oid type)
{
    switch (type) {
    case BoolOid: return QMetaType(QMetaType::Bool);
    case Int8Oid: return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid: return QMetaType(QMetaType::Int);
    case NumericOid:
    case Float4Oid:
    case Float8Oid: return QMetaType(QMetaType::Double);
    case DateOid: return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimeTzOid: return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid: return QMetaType(QMetaType::QDateTime);
    case ByteaOid: return QMetaType(QMetaType::QByteArray);
    default: return QMetaType(QMetaType::QString);
    }
}

namespace {
// How a column's values are read: the common kinds straight from their text, the rare ones
// through their own parsers.
enum class PgKind { Bool, LongLong, Int, Double, Text, Rare };

// Must agree with pgType: that function types the NULLs of a column and this one decides how its
// values are read.
PgKind pgKind(Oid type)
{
    switch (type) {
    case BoolOid: return PgKind::Bool;
    case Int8Oid: return PgKind::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid: return PgKind::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid: return PgKind::Double;
    case DateOid:
    case TimeOid:
    case TimeTzOid:
    case TimestampOid:
    case TimestampTzOid:
    case ByteaOid: return PgKind::Rare;
    default: return PgKind::Text;
    }
}

// A plain decimal of at most 15 digits ("-123.4567"), as the server writes NUMERIC and most
// doubles: its digits are an exact integer and the scale an exact power of ten, so one
// division gives the correctly rounded double, as a full parse would, at a fraction of the
// cost. False for anything else (an exponent, more digits, NaN, Infinity).
bool plainDecimal(const char *s, int n, double *out)
{
    static constexpr double Tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    const bool negative = n > 0 && s[0] == '-';
    if (negative)
        i = 1;
    std::int64_t digits = 0;
    int count = 0, scale = -1;
    for (; i < n; ++i) {
        const char ch = s[i];
        if (ch >= '0' && ch <= '9') {
            if (++count > 15)
                return false;
            digits = digits * 10 + (ch - '0');
            // `scale` is -1 until the point is seen, then counts the places: "-123.4567" gives
            // digits 1234567 and scale 4, so 1234567 / 10000, negated at the end.
            if (scale >= 0)
                ++scale;
        } else if (ch == '.' && scale < 0) {
            scale = 0;
        } else {
            return false;
        }
    }
    if (count == 0)
        return false;
    const double v = double(digits) / Tens[scale < 0 ? 0 : scale];
    *out = negative ? -v : v;
    return true;
}

template <typename T> T numberOf(const char *s, int n)
{
    T v = 0;
    if constexpr (std::is_floating_point_v<T>) {
        // Exponents, longer figures, NaN and Infinity go to from_chars, and to Qt's parser if that
        // fails too.
        if (!plainDecimal(s, n, &v) && std::from_chars(s, s + n, v).ec != std::errc())
            v = QByteArray(s, n).toDouble();
    } else {
        std::from_chars(s, s + n, v);
    }
    return v;
}
} // namespace

QVariant pgValue(const PGresult *res, int row, int col, Oid type)
{
    if (PQgetisnull(res, row, col))
        return nullOf(pgType(type));
    const char *s = PQgetvalue(res, row, col);
    const int n = PQgetlength(res, row, col);
    switch (pgKind(type)) {
    // This and the parsers below expect results in text format, where a boolean is "t" or "f".
    case PgKind::Bool: return QVariant(s[0] == 't');
    case PgKind::LongLong: return QVariant(numberOf<qlonglong>(s, n));
    case PgKind::Int: return QVariant(numberOf<int>(s, n));
    case PgKind::Double: return QVariant(numberOf<double>(s, n));
    case PgKind::Text: return QVariant(QString::fromUtf8(s, n));
    case PgKind::Rare: break;
    }
    switch (type) {
    case DateOid:
        return QVariant(QDate::fromString(QString::fromLatin1(s, n), Qt::ISODate));
    case TimeOid:
    case TimeTzOid:
        return QVariant(QTime::fromString(QString::fromLatin1(s, n), Qt::ISODate));
    case TimestampOid:
        return QVariant(parseStamp(s, n));
    case TimestampTzOid: {
        QString t = QString::fromLatin1(s, n);
        // PostgreSQL shortens a whole-hour offset to "+08"; it is completed to "+08:00" for Qt's
        // ISO parser. An offset such as "+05:30" has a colon at that position and is left alone.
        if (!t.endsWith(QLatin1Char('Z')) && t.size() > 3 && t.at(t.size() - 3) == QLatin1Char('+'))
            t += QStringLiteral(":00");
        return QVariant(QDateTime::fromString(t, Qt::ISODate));
    }
    case ByteaOid: {
        size_t len = 0;
        unsigned char *raw = PQunescapeBytea(reinterpret_cast<const unsigned char *>(s), &len);
        // The bytes are copied before libpq's buffer is released, which must be done with
        // PQfreemem.
        QByteArray b(reinterpret_cast<const char *>(raw), qsizetype(len));
        PQfreemem(raw);
        return QVariant(b);
    }
    default:
        return QVariant(QString::fromUtf8(s, n));
    }
}

void pgCells(const PGresult *res, int row, const std::vector<Oid> &types, Cells::Writer &to)
{
    for (int col = 0; col < int(types.size()); ++col) {
        const Oid type = types[std::size_t(col)];
        // Only an empty value can be NULL.
        const int n = PQgetlength(res, row, col);
        if (n == 0 && PQgetisnull(res, row, col)) {
            to.putNull(col, pgType(type).id());
            continue;
        }
        const char *s = PQgetvalue(res, row, col);
        switch (pgKind(type)) {
        case PgKind::Bool: to.putBool(col, s[0] == 't'); break;
        case PgKind::LongLong: to.putLongLong(col, numberOf<qlonglong>(s, n)); break;
        case PgKind::Int: to.putInt(col, numberOf<int>(s, n)); break;
        case PgKind::Double: to.putDouble(col, numberOf<double>(s, n)); break;
        case PgKind::Text: to.putText(col, s, n); break;
        case PgKind::Rare: to.putOther(col, pgValue(res, row, col, type)); break;
        }
    }
}

std::int64_t pgMoney(const PGresult *res, int row, int col, Oid type)
{
    if (PQgetisnull(res, row, col))
        return 0;
    // Floats go through the double path, which rounds binary noise away and reads NaN as 0.
    // NUMERIC and integer columns go on to moneyOf, which reads their text directly.
    if (type == Float4Oid || type == Float8Oid)
        return Money::fromVariant(pgValue(res, row, col, type)).raw();
    if (type == BoolOid)
        return 0;
    return moneyOf(PQgetvalue(res, row, col), PQgetlength(res, row, col));
}

} // namespace db::native
