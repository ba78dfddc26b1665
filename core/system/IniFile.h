#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The sectioned key=value settings file (SysSet.ini, grid layouts). Sections and keys
// compare without regard to case, the order of sections and keys is kept, values are
// UTF-8 (a file written by an older Windows version in GBK is still read).
class IniFile {
public:
    enum class Status { Ok, Missing, Unreadable };

    IniFile() = default;
    explicit IniFile(const QString &path) { load(path); }

    // Reads the file; a missing file gives an empty set. Malformed lines are kept as they
    // are so that writing the file back loses nothing.
    Status load(const QString &path);
    Status status() const { return m_status; }
    const QString &path() const { return m_path; }
    const QString &errorString() const { return m_error; }

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    // A missing key or a value that is not a decimal integer gives the default.
    int readInteger(const QString &section, const QString &key, int def) const;
    bool readBool(const QString &section, const QString &key, bool def) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes the whole file atomically (temporary file, then rename); false with
    // errorString() on failure, and the old file stays as it was. A file that was there but
    // could not be read is never written back.
    bool save();
    bool save(const QString &path);

private:
    struct Entry {
        QString key;     // empty for a line that is not key=value (kept verbatim)
        QString value;
        QString raw;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section *findSection(const QString &name);
    const Section *findSection(const QString &name) const;
    const Entry *findEntry(const QString &section, const QString &key) const;

    QString m_path;
    Status m_status = Status::Missing;
    QString m_error;
    std::vector<QString> m_preamble;   // lines before the first section
    std::vector<Section> m_sections;
};
