#pragma once
#include <QString>

// Secrets the program must send on (database and lookup passwords) are sealed with a
// per-user key kept in a file only its owner may read; operator and account-set
// passwords are kept as one-way argon2id hashes.
namespace Crypto {

// The key file: $VARNEL_KEY_FILE, else the user's config folder + "varnel/secret.key".
QString keyFilePath();

// "enc1:" + Base64(nonce | box). Empty text stays empty. Throws std::runtime_error when
// the key file cannot be made or read.
QString seal(const QString &plain);
// Opens a sealed value; an empty value is the empty password; any other value is taken
// as an older Base64 form of the password in the GBK code page.
QString unseal(const QString &stored);
bool isSealed(const QString &stored);

// "$argon2id$..." text; verify() also accepts an older plain stored value.
QString hashPassword(const QString &plain);
bool verifyPassword(const QString &stored, const QString &plain);
bool isHashed(const QString &stored);

} // namespace Crypto
