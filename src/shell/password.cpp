/*
 * Hashes the start-up password with PBKDF2-HMAC-SHA256 into a text that carries its own iteration
 * count, salt and hash, and checks typed passwords against it. parse is the one reader of that
 * form: PassIsHashed, PassIsDamaged and PassMatches decide by it. For a plain stored value
 * PassMatches falls back to comparing SHA-256 digests. StorePassword trims the text and hashes it
 * with a fresh salt, or deletes the key when the password is empty.
 */
#include "shell/password.h"

#include "shell/settings.h"

#include <QCryptographicHash>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace {

const QString Prefix = QStringLiteral("$pbkdf2-sha256$");
constexpr int SaltBytes = 16;
constexpr int HashBytes = 32;
constexpr int MaxIterations = 10000000; // a damaged setting must not hang start-up

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

// Accepts exactly three '$'-separated parts after the prefix: an iteration count from 1 to
// MaxIterations, a non-empty Base64 salt and a Base64 hash of exactly 32 bytes. out is written
// only on success.
bool parse(const QString &stored, Parsed *out)
{
    if (!stored.startsWith(Prefix))
        return false;
    const QStringList parts = stored.mid(Prefix.size()).split(QLatin1Char('$'));
    if (parts.size() != 3)
        return false;
    bool ok = false;
    const int iterations = parts[0].toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto hash = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !hash || salt.decoded.isEmpty() || hash.decoded.size() != HashBytes)
        return false;
    *out = {iterations, salt.decoded, hash.decoded};
    return true;
}

// An empty result means OpenSSL failed; PassHash then returns empty, and sameBytes rejects an
// empty side.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pass = password.toUtf8();
    QByteArray out(HashBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()),
                          iterations, EVP_sha256(), HashBytes, reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Empty inputs never compare equal, so a failed derive cannot match; CRYPTO_memcmp takes the
    // same time wherever the bytes differ.
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString PassHash(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty())
        return {};
    // With 200000 iterations and a 16-byte salt this is the prefix, "200000$", 24 Base64
    // characters, '$' and 44 more for the 32-byte hash.
    return Prefix + QString::number(iterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

QString PassHash(const QString &password)
{
    QByteArray salt(SaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), SaltBytes) != 1)
        return {};
    return PassHash(password, salt, PassIterations);
}

bool PassIsHashed(const QString &stored)
{
    Parsed p;
    return parse(stored, &p);
}

bool PassIsDamaged(const QString &stored) { return stored.startsWith(Prefix) && !PassIsHashed(stored); }

bool PassMatches(const QString &typed, const QString &stored)
{
    // Only the typed text is trimmed; StorePassword trims before hashing, so both sides agree.
    const QString text = typed.trimmed();
    Parsed p;
    if (parse(stored, &p))
        return sameBytes(derive(text, p.salt, p.iterations), p.hash);
    // A damaged hash is no password: typing its text must not open the program.
    if (stored.startsWith(Prefix))
        return false;
    // A plain value from earlier versions: compare digests so the time does not tell
    // how much of it was right.
    const auto digest = [](const QString &s) {
        return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
    };
    return sameBytes(digest(text), digest(stored));
}

QString StoredPassword() { return GetSetting(QStringLiteral("User"), QStringLiteral("Passw")); }

bool PasswordRequired() { return !StoredPassword().trimmed().isEmpty(); }

bool StorePassword(const QString &password)
{
    // The same trimming as PassMatches applies, so a password saved with blanks around it still
    // matches when typed with or without them.
    const QString text = password.trimmed();
    if (text.isEmpty()) {
        DeleteSetting(QStringLiteral("User"), QStringLiteral("Passw"));
        return true;
    }
    const QString hash = PassHash(text);
    if (hash.isEmpty())
        return false;
    SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), hash);
    return true;
}
