#pragma once

#include <QByteArray>
#include <QString>

// The start-up password, kept in "Passw" of section "User" as a salted slow hash:
// "$pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in Base64). A value not in
// that form is a plain password kept from earlier versions and is still accepted.

inline constexpr int PassIterations = 200000;

QString PassHash(const QString &password);
QString PassHash(const QString &password, const QByteArray &salt, int iterations);
bool PassIsHashed(const QString &stored);
// In the hash's form but unreadable: it matches nothing, not even its own text.
bool PassIsDamaged(const QString &stored);

// The typed text, blanks around it removed, against the stored value; exact, letter case
// included, compared in constant time.
bool PassMatches(const QString &typed, const QString &stored);

// The stored value; empty (or blank) means there is no password.
QString StoredPassword();
bool PasswordRequired();
// Stores the hash of the password, blanks around it removed; an empty one removes it.
// False when the hash could not be made: the setting is left as it was.
bool StorePassword(const QString &password);
