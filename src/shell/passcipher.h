#pragma once

#include <QString>

// The stored password of the update account ("Пароль" of section "Settings") is kept
// enciphered: AES-256-GCM under a key derived from a passphrase (PBKDF2-HMAC-SHA256 with
// a random salt), stored as Base64 text. The passphrase is the setting "КлючШифра" of
// section "Settings"; an institution may change it, after which passwords stored under
// the old one read as empty and must be entered again.

inline constexpr const char *PassKeySection = "Settings";
inline constexpr const char *PassKeyName = "КлючШифра";
QString DefaultPassKey();
QString PassKey(); // the setting, or the default when it is unset or empty

// The empty text gives the empty text; so does any failure.
QString PassEncrypt(const QString &text);
QString PassEncrypt(const QString &text, const QString &passphrase);

// A value that was not made under this passphrase, or was changed since, reads as empty.
QString PassDecrypt(const QString &text);
QString PassDecrypt(const QString &text, const QString &passphrase);
