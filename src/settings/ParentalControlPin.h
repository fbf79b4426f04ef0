#pragma once

#include <QString>

class QSettings;

// The parental-control PIN: four decimal digits, "0000" until the user sets
// another. Only a salted PBKDF2-HMAC-SHA256 digest is kept, in the per-user
// settings under "parentalcontrol/pin" as "pbkdf2-sha256:<rounds>:<salt
// hex>:<digest hex>"; the PIN itself is never stored or logged.
class ParentalControlPin {
public:
    static const QString DEFAULT_PIN;
    static const QString SETTINGS_KEY;

    // The settings are the caller's and outlive the object.
    explicit ParentalControlPin(QSettings* settings);

    static bool isWellFormed(const QString& pin);
    // Compared in constant time with the stored digest (with the default PIN
    // while none is stored, or when the stored entry cannot be read).
    bool matches(const QString& pin) const;
    // The first PIN still holds: none was set, or the stored one is unreadable.
    bool isDefault() const { return matches(DEFAULT_PIN); }
    // Stores the new PIN only when the current one matches and the new one
    // is well formed.
    bool change(const QString& currentPin, const QString& newPin);

private:
    QSettings* _settings;
};
