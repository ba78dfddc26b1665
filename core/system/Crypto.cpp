/*
 * Seals text with libsodium's secretbox under a key kept in a file, and hashes passwords one way
 * with Argon2. seal() and unseal() both get the key from loadKey(), which reads the file again on
 * each call; only seal() may create it. The prefix of a stored value picks the route: unseal() and
 * verifyPassword() look at it first and take unmarked text as an older form.
 */
#include "core/system/Crypto.h"
#include "core/system/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <sodium.h>
#include <stdexcept>

namespace Crypto {

namespace {

const QString SealMark = QStringLiteral("enc1:");

// The static runs sodium_init() once and remembers the outcome, so after a failure each later call
// throws again. A result of 1 means already initialised and counts as success.
void ensureSodium()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        throw std::runtime_error("libsodium cannot start");
}

// The result is empty only when the file is missing and `create` is false. A file of the wrong
// size throws instead of being replaced, since a new key could not open anything sealed under the
// old one.
QByteArray loadKey(bool create)
{
    ensureSodium();
    const QString path = keyFilePath();
    QFile f(path);
    if (f.exists()) {
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error(("cannot read the key file " + path + ": " + f.errorString()).toStdString());
        const QByteArray key = f.readAll();
        if (key.size() != crypto_secretbox_KEYBYTES)
            throw std::runtime_error(("the key file " + path + " is damaged").toStdString());
        return key;
    }
    if (!create)
        return {};
    QDir().mkpath(QFileInfo(path).absolutePath());
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char *>(key.data()));
    // The key goes to a temporary file that commit() renames, so a half-written key never stands
    // at `path`. A failed write makes commit() fail too.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot create the key file " + path + ": " + out.errorString()).toStdString());
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    out.write(key);
    if (!out.commit())
        throw std::runtime_error(("cannot create the key file " + path).toStdString());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return key;
}

} // namespace

QString keyFilePath()
{
    const QByteArray env = qgetenv("VARNEL_KEY_FILE");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/varnel/secret.key");
}

bool isSealed(const QString &stored) { return stored.startsWith(SealMark); }

QString seal(const QString &plain)
{
    if (plain.isEmpty())
        return {};
    const QByteArray key = loadKey(true);
    const QByteArray msg = plain.toUtf8();
    // Layout is nonce (24 bytes), MAC (16), then the encrypted text. "admin" gives 24 + 16 + 5 =
    // 45 bytes, which is 60 characters of Base64 after the mark.
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), Qt::Uninitialized);
    auto *nonce = reinterpret_cast<unsigned char *>(out.data());
    // A nonce must not repeat under one key. As it is drawn anew each time, sealing the same text
    // twice gives different results, so sealed values cannot be compared for equality.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<const unsigned char *>(msg.constData()), msg.size(), nonce,
                          reinterpret_cast<const unsigned char *>(key.constData()));
    return SealMark + QString::fromLatin1(out.toBase64());
}

QString unseal(const QString &stored)
{
    if (stored.isEmpty())
        return {};
    if (isSealed(stored)) {
        // No key is created here: a fresh one could not open an existing box.
        const QByteArray key = loadKey(false);
        const QByteArray box = QByteArray::fromBase64(stored.mid(SealMark.size()).toLatin1());
        // The length check keeps the size of `plain` from going negative; a box of exactly 40
        // bytes opens to empty text.
        if (!key.isEmpty() && box.size() >= int(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)) {
            const auto *nonce = reinterpret_cast<const unsigned char *>(box.constData());
            const int clen = box.size() - int(crypto_secretbox_NONCEBYTES);
            QByteArray plain(clen - int(crypto_secretbox_MACBYTES), Qt::Uninitialized);
            // The MAC is checked before decrypting, so a wrong key or a changed byte ends in the
            // empty result below, not in garbled text.
            if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char *>(plain.data()),
                                           nonce + crypto_secretbox_NONCEBYTES, clen, nonce,
                                           reinterpret_cast<const unsigned char *>(key.constData()))
                == 0)
                return QString::fromUtf8(plain);
        }
        // Sealed under another user's key: not a password we can use.
        return {};
    }
    // Older versions stored the password's bytes in the Windows code page as Base64.
    const QByteArray bytes = QByteArray::fromBase64(stored.trimmed().toLatin1());
    bool ok = false;
    QString s = fromGbk(bytes, &ok);
    // Latin-1 maps each byte to one character, so this fallback cannot fail.
    return ok ? s : QString::fromLatin1(bytes);
}

QString hashPassword(const QString &plain)
{
    ensureSodium();
    const QByteArray pw = plain.toUtf8();
    // The text written here is zero-terminated and carries its own salt and limits, so verifying
    // needs nothing else stored.
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login stays quick on a small office machine.
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool isHashed(const QString &stored) { return stored.startsWith(QLatin1String("$argon2")); }

bool verifyPassword(const QString &stored, const QString &plain)
{
    if (!isHashed(stored))
        return stored == plain;
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray pw = plain.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), pw.constData(), pw.size()) == 0;
}

} // namespace Crypto
