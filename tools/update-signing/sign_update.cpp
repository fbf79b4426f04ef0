// Signs an update description with the publisher's Ed25519 key, as the
// program checks it: the signature of every byte of the description, in a
// last comment "<!--signature:BASE64-->".
//
//   sign-update --generate <private.pem>   makes a key pair: the private key
//                                          (kept by the publisher, never in
//                                          the repository) and, on standard
//                                          output, the public key to put in
//                                          update-public-key.txt
//   sign-update <private.pem> <in.xml> <out.xml>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

int generate(const char* path)
{
    // The deleter is fixed here while the pointer is still null, so the early return below frees
    // nothing; the key gets its owner at reset().
    Key key(nullptr, EVP_PKEY_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1) {
        std::cerr << "sign-update: cannot make a key\n";
        return 1;
    }
    key.reset(made);
    // fopen asks for mode 0666, so a mask of 077 creates the file as 0600, readable by its owner
    // alone. The mask belongs to the whole process, so it is put back right after the open.
    mode_t before = umask(077);
    // "x" makes the open fail when the file exists, so a key already in use is not overwritten.
    FILE* out = std::fopen(path, "wx");
    umask(before);
    // The null cipher and passphrase arguments write the private key unencrypted, so the file mode
    // is what guards it.
    if (!out || PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        std::cerr << "sign-update: cannot write " << path << " (it must not exist yet)\n";
        if (out)
            std::fclose(out);
        return 1;
    }
    std::fclose(out);
    // An Ed25519 public key is 32 bytes raw, printed as 64 lowercase hex digits.
    unsigned char raw[32];
    size_t length = sizeof raw;
    EVP_PKEY_get_raw_public_key(key.get(), raw, &length);
    for (size_t i = 0; i < length; ++i)
        std::printf("%02x", raw[i]);
    std::printf("\n");
    return 0;
}

int sign(const char* keyPath, const char* inPath, const char* outPath)
{
    FILE* keyFile = std::fopen(keyPath, "r");
    Key key(keyFile ? PEM_read_PrivateKey(keyFile, nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (keyFile)
        std::fclose(keyFile);
    // PEM_read_PrivateKey accepts other key types too, such as RSA, so the type is checked
    // separately.
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
        std::cerr << "sign-update: " << keyPath << " holds no Ed25519 private key\n";
        return 1;
    }
    // Binary mode here and on the output keeps line endings as they are; a translated byte would
    // break the signature.
    std::ifstream in(inPath, std::ios::binary);
    if (!in) {
        std::cerr << "sign-update: cannot read " << inPath << "\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Signing again would put the old signature comment under the new signature, so the input must
    // be the unsigned description.
    if (text.find("<!--signature:") != std::string::npos) {
        std::cerr << "sign-update: " << inPath << " is signed already\n";
        return 1;
    }
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    unsigned char signature[64];
    size_t length = sizeof signature;
    // The digest stays null because Ed25519 does its own hashing and takes the message in one
    // call. length goes in as the buffer size and comes back as the signature size, 64.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), signature, &length, reinterpret_cast<const unsigned char*>(text.data()),
                       text.size()) != 1) {
        std::cerr << "sign-update: signing failed\n";
        return 1;
    }
    // Base64 turns each 3 bytes, or part of 3, into 4 characters: 64 bytes give 4 * 22 = 88, plus
    // one for the NUL that EVP_EncodeBlock appends and the output below relies on.
    std::vector<unsigned char> encoded(4 * ((length + 2) / 3) + 1);
    EVP_EncodeBlock(encoded.data(), signature, static_cast<int>(length));
    std::ofstream out(outPath, std::ios::binary);
    // The text goes out exactly as signed, with no newline added before the comment, so the signed
    // bytes are all those ahead of "<!--signature:".
    out << text << "<!--signature:" << reinterpret_cast<const char*>(encoded.data()) << "-->\n";
    if (!out) {
        std::cerr << "sign-update: cannot write " << outPath << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--generate")
        return generate(argv[2]);
    if (argc == 4)
        return sign(argv[1], argv[2], argv[3]);
    std::cerr << "usage: sign-update --generate <private.pem>\n"
                 "       sign-update <private.pem> <description.xml> <signed.xml>\n";
    // Exit status 2 means wrong arguments; 1 means that generating or signing failed.
    return 2;
}
