#pragma once

class Plugin;
class Resource;

// A numbered item that belongs to a plug-in (null for the engine's own items).
class Content {
public:
    Content(unsigned int id, Plugin* plugin);
    virtual ~Content();

    unsigned int getId() const { return _id; }
    // Unique in the process, fixed at construction.
    int getObjectId() const { return _objectId; }
    int getType() const { return _contentType; }
    Plugin* getPlugin() const { return _plugin; }
    void printData() {}

    virtual bool hasResource(int kind);
    virtual Resource* getResource(int kind);

protected:
    int _objectId;
    // 0 plain content, 1 services and programmes, 2 clips and playlists.
    int _contentType;
    unsigned int _id;
    Plugin* _plugin;
};
