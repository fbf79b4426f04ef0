#pragma once

#include <string>

// Finds the image file of a channel logo below one logo directory of the
// theme. The engine's logo database does the real search; the theme handler
// makes one lookup per directory through the factory it is given, and
// without one it uses this base, which finds nothing.
class LogoLookup {
public:
    virtual ~LogoLookup() = default;

    virtual void setPath(std::string root) { _root = root; }
    const std::string& getPath() const { return _root; }

    // Full path of the logo file for a channel name, or "" when there is none.
    virtual std::string getFilename(std::string name) { return std::string(); }

private:
    std::string _root;
};
