/*
 * Enciphers and deciphers short texts with AES-256-GCM under a key stretched from a passphrase by
 * PBKDF2-HMAC-SHA256, and keeps the result as Base64 text. Each encryption draws a fresh salt and
 * nonce and writes them after a version byte, ahead of the cipher text and tag; decryption reads
 * them back from the same offsets. The one-argument forms take the passphrase from the settings on
 * every call. A failure, a wrong passphrase or an altered value gives the empty text, not an
 * error.
 */
#include "shell/passcipher.h"

#include "shell/settings.h"

#include <QByteArray>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

// Layout of the stored value before Base64: version, salt, nonce, cipher text, tag.
constexpr unsigned char Version = 1;
constexpr int SaltLen = 16;
constexpr int NonceLen = 12;
constexpr int TagLen = 16;
constexpr int KeyLen = 32;
// The count, salt length and key length are not written into the value, so changing any of them
// leaves earlier values undecipherable.
constexpr int Iterations = 100000;
// 1 + 16 + 12 = 29 bytes, so a stored value is at least 29 + 16 = 45 bytes before Base64.
constexpr int HeaderLen = 1 + SaltLen + NonceLen;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Writes KeyLen bytes into key and returns false only when OpenSSL reports a failure; the same
// passphrase and salt give the same key, which lets decryption rebuild it from the stored salt.
bool deriveKey(const QString &passphrase, const unsigned char *salt, unsigned char *key)
{
    const QByteArray pass = passphrase.toUtf8();
    return PKCS5_PBKDF2_HMAC(pass.constData(), int(pass.size()), salt, SaltLen, Iterations, EVP_sha256(), KeyLen,
                             key) == 1;
}

// The version byte is bound to the cipher text, so it cannot be changed unnoticed.
const unsigned char Aad[] = {Version};

} // namespace

// Used by PassKey when the setting is unset or empty.
QString DefaultPassKey() { return QStringLiteral("qhzt8pan41xrwbyu53jmcg"); }

QString PassKey()
{
    // Read afresh on each call, so a changed passphrase applies to the next PassEncrypt or
    // PassDecrypt at once.
    const QString key = GetSetting(QString::fromUtf8(PassKeySection), QString::fromUtf8(PassKeyName));
    return key.isEmpty() ? DefaultPassKey() : key;
}

// An empty text returns before the settings are read.
QString PassEncrypt(const QString &text) { return text.isEmpty() ? QString() : PassEncrypt(text, PassKey()); }

QString PassDecrypt(const QString &text) { return text.isEmpty() ? QString() : PassDecrypt(text, PassKey()); }

QString PassEncrypt(const QString &text, const QString &passphrase)
{
    if (text.isEmpty())
        return {};
    const QByteArray plain = text.toUtf8();
    // GCM adds no padding, so the buffer is sized exactly: a 5-byte text gives 29 + 5 + 16 = 50
    // bytes, 68 Base64 characters.
    QByteArray out(HeaderLen + plain.size() + TagLen, '\0');
    auto *buf = reinterpret_cast<unsigned char *>(out.data());
    buf[0] = Version;
    unsigned char *salt = buf + 1;
    unsigned char *nonce = salt + SaltLen;
    unsigned char *body = nonce + NonceLen;
    // Salt and nonce lie next to each other, so one call fills all 28 bytes.
    if (RAND_bytes(salt, SaltLen + NonceLen) != 1)
        return {};
    unsigned char key[KeyLen];
    if (!deriveKey(passphrase, salt, key))
        return {};

    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0, total = 0;
    // The cipher is chosen without a key first so the nonce length can be set to 12 before key and
    // nonce are given; the version byte goes in as additional data, and the tag is written
    // straight after the cipher text.
    const bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceLen, nullptr) == 1
        && EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, nonce) == 1
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, Aad, sizeof Aad) == 1
        && EVP_EncryptUpdate(ctx.get(), body, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size())) == 1
        && (total = len, EVP_EncryptFinal_ex(ctx.get(), body + total, &len) == 1)
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagLen, body + total + len) == 1;
    // The key is wiped whether encryption succeeded or not.
    OPENSSL_cleanse(key, sizeof key);
    // A length other than the text's would leave zero bytes where cipher text belongs, so such a
    // value is not returned.
    if (!ok || total + len != plain.size())
        return {};
    return QString::fromLatin1(out.toBase64());
}

QString PassDecrypt(const QString &text, const QString &passphrase)
{
    if (text.isEmpty())
        return {};
    // Blanks around the value are dropped; any other character outside Base64 fails the decode.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray &in = *decoded;
    // Fewer than 45 bytes cannot hold a header and a tag.
    if (in.size() < HeaderLen + TagLen)
        return {};
    const auto *buf = reinterpret_cast<const unsigned char *>(in.constData());
    if (buf[0] != Version)
        return {};
    const unsigned char *salt = buf + 1;
    const unsigned char *nonce = salt + SaltLen;
    const unsigned char *body = nonce + NonceLen;
    // The tag is the last 16 bytes; bodyLen may be zero.
    const int bodyLen = int(in.size()) - HeaderLen - TagLen;
    unsigned char tag[TagLen];
    std::copy(body + bodyLen, body + bodyLen + TagLen, tag);

    unsigned char key[KeyLen];
    if (!deriveKey(passphrase, salt, key))
        return {};
    // The 16 spare bytes leave room for whatever the final call writes; they are cut off below.
    QByteArray plain(bodyLen + 16, '\0');
    auto *outBuf = reinterpret_cast<unsigned char *>(plain.data());
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0, total = 0;
    // The expected tag is set before the final call, which checks it against the tag computed over
    // the version byte and cipher text; a wrong passphrase fails at that check.
    const bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1
        && EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, NonceLen, nullptr) == 1
        && EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, nonce) == 1
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, Aad, sizeof Aad) == 1
        && EVP_DecryptUpdate(ctx.get(), outBuf, &len, body, bodyLen) == 1
        && (total = len, EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagLen, tag) == 1)
        && EVP_DecryptFinal_ex(ctx.get(), outBuf + total, &len) == 1; // refuses a changed value
    OPENSSL_cleanse(key, sizeof key);
    if (!ok) {
        // The partly deciphered text is wiped before the buffer is dropped.
        OPENSSL_cleanse(outBuf, size_t(plain.size()));
        return {};
    }
    plain.truncate(total + len);
    return QString::fromUtf8(plain);
}
