/*
 * Turns short secrets into text that can be stored, and back, with AES-256-GCM and a random
 * 32-byte key. protect asks keyFor for the Secret Service key first and falls back to a key file
 * in the caller's directory; a letter in the stored text records which one was used. unprotect
 * reads that letter and asks for that key alone, without creating a key file. Both go through
 * crypt, which binds the value to a context string, so the same context has to be given in both
 * directions. Keys that were obtained stay cached for the life of the process, under one mutex.
 */
#include "CeSecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libsecret/secret.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "ruda_base64.h"
#include "ruda_debug.h"

const char* const CeSecretStore::keyFileName = "ce_oauth.key";

namespace {

// unprotect returns text without this prefix unchanged, so altering it would make values stored
// earlier come back as their encoded text.
const std::string prefix = "ce-protected:1:";
const size_t keyLength = 32;
// 12 bytes is OpenSSL's default IV length for GCM. crypt sets no other length, so a change here
// needs a matching EVP_CTRL_GCM_SET_IVLEN call there.
const size_t nonceLength = 12;
const size_t tagLength = 16;

using Key = std::vector<unsigned char>;

const SecretSchema keySchema = {
    "org.orvik.ContentEngine.StoreKey",
    SECRET_SCHEMA_NONE,
    {{"store", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
    0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

std::mutex keyMutex;

std::string base64(const unsigned char* bytes, size_t length)
{
    std::string text(ruda_base64_encoded_size(length), '\0');
    // Goes in as the room available and comes out as the length written, which the resize below
    // relies on.
    int room = static_cast<int>(text.size());
    if (ruda_base64_encode_array(bytes, length, &text[0], &room) != 0)
        return std::string();
    text.resize(static_cast<size_t>(room));
    return text;
}

bool fromBase64(const std::string& text, std::vector<unsigned char>* bytes)
{
    // Decoded base64 is never longer than its text, so the text's size is room enough.
    bytes->assign(text.size(), 0);
    int room = static_cast<int>(bytes->size());
    if (text.empty() || ruda_base64_decode(text.data(), text.size(), bytes->data(), &room) != 0)
        return false;
    bytes->resize(static_cast<size_t>(room));
    return true;
}

// The key the Secret Service keeps, made there on first use. False when no
// Secret Service answers (no desktop session).
bool secretServiceKey(Key* key)
{
    static bool tried = false;
    static bool available = false;
    static Key cached;
    if (tried) {
        *key = cached;
        return available;
    }
    // Set before the first attempt, so a failure is remembered too: later calls return false at
    // once, and a Secret Service that starts afterwards is not noticed until the process restarts.
    tried = true;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        return false;
    GError* error = nullptr;
    // Null without an error means that no key is stored yet, which leads to the branch that makes
    // one. The attribute pair must equal the one given to the store call, or the key would not be
    // found again.
    gchar* stored = secret_password_lookup_sync(&keySchema, nullptr, &error, "store", "engine", nullptr);
    if (error) {
        ruda_debug_log_category(RUDA_DEBUG_INFO, "engine: no Secret Service (%s); the key file is used",
                                error->message);
        g_error_free(error);
        return false;
    }
    std::vector<unsigned char> bytes;
    if (stored) {
        bool ok = fromBase64(stored, &bytes) && bytes.size() == keyLength;
        secret_password_free(stored);
        if (!ok) {
            ruda_debug_log("engine: the Secret Service holds an unusable store key; the key file is used");
            return false;
        }
    } else {
        bytes.resize(keyLength);
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            return false;
        std::string text = base64(bytes.data(), bytes.size());
        if (!secret_password_store_sync(&keySchema, SECRET_COLLECTION_DEFAULT, "Orvik content engine store key",
                                        text.c_str(), nullptr, &error, "store", "engine", nullptr)) {
            ruda_debug_log("engine: the Secret Service refused the store key (%s); the key file is used",
                           error ? error->message : "no reason");
            if (error)
                g_error_free(error);
            return false;
        }
    }
    // Reached only with a key that was read back or stored successfully, so a key the service
    // refused is never used to protect anything.
    cached = bytes;
    available = true;
    *key = cached;
    return true;
}

// The key file of the directory, made (readable by the user only) when
// missing. A file others may read, or that is not the user's, is not used.
bool fileKey(const std::string& directory, bool create, Key* key)
{
    // Holds successes only. A directory that failed is tried again on the next call.
    static std::map<std::string, Key> cached;
    auto known = cached.find(directory);
    if (known != cached.end()) {
        *key = known->second;
        return true;
    }
    // No directory is no key: never the working directory.
    if (directory.empty())
        return false;
    std::string path = directory + "/" + CeSecretStore::keyFileName;
    Key bytes(keyLength);
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        struct stat info;
        // Checked on the open descriptor, so the answer is about the very file that is read. Mode
        // 0600 passes; 0640 fails on its group read bit.
        bool usable = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
        bool read = usable && ::read(fd, bytes.data(), keyLength) == static_cast<ssize_t>(keyLength);
        close(fd);
        if (!usable) {
            ruda_debug_log("engine: key file %s may be read by others or is not the user's; not used", path.c_str());
            return false;
        }
        if (!read) {
            ruda_debug_log("engine: key file %s is damaged; not used", path.c_str());
            return false;
        }
    } else {
        // unprotect passes false: a newly made key could not open a value protected with an
        // earlier one.
        if (!create)
            return false;
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            return false;
        // O_EXCL makes this fail when the path exists, so a file that could not be opened above is
        // never overwritten.
        fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0) {
            ruda_debug_log("engine: key file %s cannot be made", path.c_str());
            return false;
        }
        bool written = write(fd, bytes.data(), keyLength) == static_cast<ssize_t>(keyLength) && fsync(fd) == 0;
        close(fd);
        if (!written) {
            // A partial file left behind would be rejected as damaged on each later call and would
            // block O_EXCL from making a new one.
            unlink(path.c_str());
            ruda_debug_log("engine: key file %s cannot be written", path.c_str());
            return false;
        }
    }
    cached[directory] = bytes;
    *key = bytes;
    return true;
}

// The lock guards the static caches of both key functions and is held during the Secret Service
// call, so other callers wait for it.
bool keyFor(char source, const std::string& directory, bool create, Key* key)
{
    std::lock_guard<std::mutex> lock(keyMutex);
    if (source == 's')
        return secretServiceKey(key);
    return fileKey(directory, create, key);
}

// Encrypts or decrypts in one pass. The tag is an output when encrypting and an input when
// decrypting; the context is authenticated but not encrypted.
bool crypt(bool encrypt, const Key& key, const unsigned char* nonce, const std::string& context,
           const unsigned char* input, size_t length, unsigned char* output, unsigned char* tag)
{
    EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
    int written = 0;
    // The context goes in first, with a null output, because GCM takes its additional data before
    // the text.
    bool ok = cipher && EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, key.data(), nonce, encrypt ? 1 : 0) == 1 &&
              EVP_CipherUpdate(cipher, nullptr, &written, reinterpret_cast<const unsigned char*>(context.data()),
                               static_cast<int>(context.size())) == 1 &&
              (length == 0 || EVP_CipherUpdate(cipher, output, &written, input, static_cast<int>(length)) == 1);
    // The expected tag must be set before the final call, which does the comparison and fails on a
    // different key, nonce, context or text.
    if (ok && !encrypt)
        ok = EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_SET_TAG, static_cast<int>(tagLength), tag) == 1;
    int last = 0;
    // With no text, written still holds the context's length from the update above, so the offset
    // is forced to 0.
    ok = ok && EVP_CipherFinal_ex(cipher, output + (length ? written : 0), &last) == 1;
    if (ok && encrypt)
        ok = EVP_CIPHER_CTX_ctrl(cipher, EVP_CTRL_GCM_GET_TAG, static_cast<int>(tagLength), tag) == 1;
    EVP_CIPHER_CTX_free(cipher);
    return ok;
}

}

bool CeSecretStore::isProtected(const std::string& stored)
{
    return stored.compare(0, prefix.size(), prefix) == 0;
}

bool CeSecretStore::protect(const std::string& plain, const std::string& keyDirectory, const std::string& context,
                            std::string* stored)
{
    stored->clear();
    // An empty secret is stored as an empty string, which unprotect hands back as empty, and no
    // key is needed.
    if (plain.empty())
        return true;
    Key key;
    char source = 's';
    if (!keyFor(source, keyDirectory, true, &key)) {
        source = 'f';
        if (!keyFor(source, keyDirectory, true, &key)) {
            ruda_debug_log("engine: no key to protect a secret with; it is not stored");
            return false;
        }
    }
    // Laid out as nonce, encrypted text, tag: a 5-byte secret takes 12 + 5 + 16 = 33 bytes before
    // base64.
    std::vector<unsigned char> box(nonceLength + plain.size() + tagLength);
    unsigned char* nonce = box.data();
    unsigned char* text = nonce + nonceLength;
    unsigned char* tag = text + plain.size();
    // A fresh nonce for each call, since GCM must not see the same nonce twice under one key.
    if (RAND_bytes(nonce, static_cast<int>(nonceLength)) != 1 ||
        !crypt(true, key, nonce, context, reinterpret_cast<const unsigned char*>(plain.data()), plain.size(), text,
               tag)) {
        ruda_debug_log("engine: a secret could not be protected; it is not stored");
        return false;
    }
    *stored = prefix + source + ":" + base64(box.data(), box.size());
    return true;
}

bool CeSecretStore::unprotect(const std::string& stored, const std::string& keyDirectory, const std::string& context,
                              std::string* plain)
{
    plain->clear();
    if (!isProtected(stored)) {
        *plain = stored;
        return true;
    }
    std::vector<unsigned char> box;
    // The size test guarantees that both the letter and the character after it exist, so the index
    // and substr below stay in range.
    char source = stored.size() > prefix.size() + 1 ? stored[prefix.size()] : '\0';
    Key key;
    if ((source != 's' && source != 'f') || stored[prefix.size() + 1] != ':' ||
        !fromBase64(stored.substr(prefix.size() + 2), &box) || box.size() < nonceLength + tagLength) {
        // The context is written to the log here and below, so it must not hold anything secret
        // itself.
        ruda_debug_log("engine: a protected %s value is damaged", context.c_str());
        return false;
    }
    if (!keyFor(source, keyDirectory, false, &key)) {
        ruda_debug_log("engine: the key of a protected %s value is gone", context.c_str());
        return false;
    }
    size_t length = box.size() - nonceLength - tagLength;
    // The extra byte keeps the buffer non-empty when the box holds only a nonce and a tag.
    std::vector<unsigned char> text(length + 1);
    if (!crypt(false, key, box.data(), context, box.data() + nonceLength, length, text.data(),
               box.data() + nonceLength + length)) {
        ruda_debug_log("engine: a protected %s value does not match its key", context.c_str());
        return false;
    }
    // Copied out only after the tag has matched; on every failure plain stays empty.
    plain->assign(reinterpret_cast<const char*>(text.data()), length);
    return true;
}
