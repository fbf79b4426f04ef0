/*
 * Checks and replaces a four-digit PIN that is kept in QSettings as a salted digest. A check
 * parses the stored text into rounds, salt and digest, derives a digest from the typed PIN with
 * those same values and compares the two. A change must first pass the check for the current PIN,
 * then derives from the new PIN with a fresh salt and writes the entry. The object holds nothing
 * but the settings pointer, so each check reads the entry anew.
 */
#include "ParentalControlPin.h"

#include "Logging.h"

#include <QByteArray>
#include <QSettings>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

const QString ParentalControlPin::DEFAULT_PIN = QStringLiteral("0000");
const QString ParentalControlPin::SETTINGS_KEY = QStringLiteral("parentalcontrol/pin");

namespace {

const char* const kSource = "src/settings/ParentalControlPin";
const char* const kScheme = "pbkdf2-sha256";
// Four digits are few whatever the cost: the rounds slow a guess against a
// copied settings file down while keeping each typed PIN quick to check.
const int kRounds = 50000;
// parse() demands exactly these sizes, 32 and 64 hex digits in the entry, so changing either
// constant makes entries already stored unreadable.
const int kSaltBytes = 16;
const int kDigestBytes = 32;

// Returns an empty array when OpenSSL reports a failure; callers recognise that by the size.
QByteArray derive(const QString& pin, const QByteArray& salt, int rounds)
{
    const QByteArray secret = pin.toUtf8();
    QByteArray digest(kDigestBytes, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), secret.size(), reinterpret_cast<const unsigned char*>(salt.constData()),
                          salt.size(), rounds, EVP_sha256(), digest.size(),
                          reinterpret_cast<unsigned char*>(digest.data())) != 1)
        return QByteArray();
    return digest;
}

struct StoredPin {
    int rounds = 0;
    QByteArray salt;
    QByteArray digest;
};

bool parse(const QString& text, StoredPin* stored)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool number = false;
    stored->rounds = parts[1].toInt(&number);
    stored->salt = QByteArray::fromHex(parts[2].toLatin1());
    stored->digest = QByteArray::fromHex(parts[3].toLatin1());
    // The rounds limit is 10 * 50000 = 500000, which bounds the time one check can take. An entry
    // is checked with its own count, so older entries still match after kRounds is raised.
    return number && stored->rounds > 0 && stored->rounds <= 10 * kRounds && stored->salt.size() == kSaltBytes &&
           stored->digest.size() == kDigestBytes;
}

} // namespace

ParentalControlPin::ParentalControlPin(QSettings* settings) : _settings(settings) {}

bool ParentalControlPin::isWellFormed(const QString& pin)
{
    if (pin.size() != 4)
        return false;
    for (QChar c : pin) {
        // Compared with the ASCII digits because QChar::isDigit() would also accept the decimal
        // digits of other scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool ParentalControlPin::matches(const QString& pin) const
{
    if (!isWellFormed(pin))
        return false;
    const QString text = _settings ? _settings->value(SETTINGS_KEY).toString() : QString();
    StoredPin stored;
    if (text.isEmpty() || !parse(text, &stored)) {
        if (!text.isEmpty())
            errPrintfStyle(msSinceStart(), kSource, __LINE__,
                           "Stored parental-control PIN cannot be read: the default PIN holds");
        return pin == DEFAULT_PIN;
    }
    const QByteArray digest = derive(pin, stored.salt, stored.rounds);
    // The sizes are compared first: a failed derivation has size 0, and comparing zero bytes would
    // count as equal.
    return digest.size() == stored.digest.size() &&
           CRYPTO_memcmp(digest.constData(), stored.digest.constData(), size_t(digest.size())) == 0;
}

bool ParentalControlPin::change(const QString& currentPin, const QString& newPin)
{
    // The new PIN's form is tested before matches(), so a malformed one costs no key derivation.
    if (!_settings || !isWellFormed(newPin) || !matches(currentPin))
        return false;
    // A new salt for each change gives the same PIN a different entry every time.
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), salt.size()) != 1) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "No random salt for the parental-control PIN");
        return false;
    }
    const QByteArray digest = derive(newPin, salt, kRounds);
    if (digest.isEmpty()) {
        errPrintfStyle(msSinceStart(), kSource, __LINE__, "The parental-control PIN could not be hashed");
        return false;
    }
    _settings->setValue(SETTINGS_KEY, QStringLiteral("%1:%2:%3:%4")
                                          .arg(QLatin1String(kScheme))
                                          .arg(kRounds)
                                          .arg(QString::fromLatin1(salt.toHex()), QString::fromLatin1(digest.toHex())));
    // Written out now, so that status() can report a failed write to the caller.
    _settings->sync();
    return _settings->status() == QSettings::NoError;
}
