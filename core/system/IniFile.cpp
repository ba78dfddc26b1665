/*
 * Parses a settings file into an ordered list of sections, each an ordered list of entries, and
 * writes that list back as a whole. Lookups, writes and deletions all work on this list in memory;
 * the disk is touched only by load() and save(). Lines that are not key=value travel along as raw
 * entries with an empty key, which is why the searches skip empty keys. The status left by load()
 * later decides whether save() may write to the same path.
 */
#include "core/system/IniFile.h"
#include "core/system/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

IniFile::Status IniFile::load(const QString &path)
{
    // What an earlier load left is dropped first, so a missing or unreadable file leaves an empty
    // set and not the old one.
    m_path = path;
    m_preamble.clear();
    m_sections.clear();
    m_error.clear();
    QFile f(path);
    if (!f.exists()) {
        m_status = Status::Missing;
        return m_status;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        m_status = Status::Unreadable;
        m_error = f.errorString();
        return m_status;
    }
    QByteArray bytes = f.readAll();
    // The three-byte UTF-8 mark is not text; left in place it could hide a section header on the
    // first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = decodeUtf8OrGbk(bytes);
    Section *cur = nullptr;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString t = line.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            const QString name = t.mid(1, t.size() - 2).trimmed();
            // A repeated header, in whatever case, continues the section seen before. Its entries
            // are joined to that one and saved under the first spelling.
            cur = findSection(name);
            if (!cur) {
                m_sections.push_back({name, {}});
                // push_back may move the sections in memory, so `cur` is taken afresh after each
                // one.
                cur = &m_sections.back();
            }
            continue;
        }
        // Only the first "=" splits the line: "Path = a=b" gives the key "Path" and the value
        // "a=b".
        const int eq = line.indexOf(QLatin1Char('='));
        Entry e;
        if (eq > 0 && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            e.key = line.left(eq).trimmed();
            e.value = line.mid(eq + 1).trimmed();
        } else {
            e.raw = line;
        }
        // Before the first header, even key=value lines are kept only as text in the preamble,
        // where no lookup finds them; blank lines there are dropped.
        if (cur)
            cur->entries.push_back(e);
        else if (!t.isEmpty())
            m_preamble.push_back(line);
    }
    // Drop trailing blank lines of each section; they are written back as one separator.
    for (auto &s : m_sections)
        while (!s.entries.empty() && s.entries.back().key.isEmpty() && s.entries.back().raw.trimmed().isEmpty())
            s.entries.pop_back();
    m_status = Status::Ok;
    return m_status;
}

// The pointer holds only until a section is added or erased.
IniFile::Section *IniFile::findSection(const QString &name)
{
    for (auto &s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    // The cast lets both versions share one search, which changes nothing.
    return const_cast<IniFile *>(this)->findSection(name);
}

// The first match wins when a key occurs twice. The later copy stays in the list and is saved
// again, but is not read.
const IniFile::Entry *IniFile::findEntry(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const auto &e : s->entries)
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

bool IniFile::sectionExists(const QString &section) const { return findSection(section) != nullptr; }

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return findEntry(section, key) != nullptr;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const auto &s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    if (const Section *s = findSection(section))
        for (const auto &e : s->entries)
            if (!e.key.isEmpty())
                out << e.key;
    return out;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const Entry *e = findEntry(section, key);
    return e ? e->value : def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    const Entry *e = findEntry(section, key);
    if (!e)
        return def;
    bool ok = false;
    // "12" gives 12, while "12a", an empty value or a number too large for int gives the default.
    const int v = e->value.trimmed().toInt(&ok, 10);
    return ok ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any integer but 0 is true, "-1" too. A word such as "true" is not an integer and gives the
    // default.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

// Changes memory only; save() makes it last. An existing key keeps its place and spelling, a new
// one goes to the end of its section, and a missing section is added after the others.
void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    Section *s = findSection(section);
    if (!s) {
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    for (auto &e : s->entries) {
        if (!e.key.isEmpty() && e.key.compare(key, Qt::CaseInsensitive) == 0) {
            e.value = value;
            return;
        }
    }
    // Line breaks cannot live in a value; keep the file well formed.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    s->entries.push_back({key, v, {}});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::eraseSection(const QString &section)
{
    m_sections.erase(std::remove_if(m_sections.begin(), m_sections.end(),
                                    [&](const Section &s) {
                                        return s.name.compare(section, Qt::CaseInsensitive) == 0;
                                    }),
                     m_sections.end());
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    // All copies of the key go, not just the first, so no hidden duplicate comes to light
    // afterwards.
    if (Section *s = findSection(section))
        s->entries.erase(std::remove_if(s->entries.begin(), s->entries.end(),
                                        [&](const Entry &e) {
                                            return !e.key.isEmpty()
                                                && e.key.compare(key, Qt::CaseInsensitive) == 0;
                                        }),
                         s->entries.end());
}

bool IniFile::save() { return save(m_path); }

bool IniFile::save(const QString &path)
{
    // Writing back a file that could not be read would keep only the keys set since.
    if (m_status == Status::Unreadable && path == m_path) {
        // The reason recorded by load() is kept; the general text is used only when there is none.
        if (m_error.isEmpty())
            m_error = QStringLiteral("无法读取文件");
        return false;
    }
    QString out;
    for (const auto &l : m_preamble)
        out += l + QLatin1Char('\n');
    for (const auto &s : m_sections) {
        // One blank line parts the blocks, and none is put at the top of the file.
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto &e : s.entries) {
            if (e.key.isEmpty())
                out += e.raw + QLatin1Char('\n');
            else
                out += e.key + QLatin1Char('=') + e.value + QLatin1Char('\n');
        }
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    // The result needs no check here: QSaveFile remembers a write error and commit() then fails.
    f.write(out.toUtf8());
    if (!f.commit()) {
        m_error = f.errorString();
        return false;
    }
    // After saving elsewhere the object belongs to the new path, and the next save() without an
    // argument goes there.
    m_path = path;
    m_status = Status::Ok;
    return true;
}
