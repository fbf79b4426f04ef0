/*
 * Implements the state shared by playable contents, mostly as plain getters and setters over
 * members that derived classes also write. The parental rating and the tags are owned here and
 * freed in the destructor, while the provider is just referenced. Tags are stored as private
 * copies, unique by id, and the tag methods rely on that. Blocking is worked out on each call from
 * the engine's current parental setting and the content's rating.
 */
#include "AvContent.h"

#include "ContentEngine.h"

// A new content starts playable, persistent and with an age rating of -1, which
// isBlockedByParentalControl treats as unrated.
AvContent::AvContent(unsigned int id, Plugin* plugin, AvType type)
    : Content(id, plugin)
    , _avType(type)
    , _streamType(STREAM_TYPE_NONE)
    , _parentalRating(new ParentalRating(ParentalRating::PARENTAL_RATING_SYSTEM_AGE, -1))
    , _protected(false)
    , _channelNumber(0)
    , _logicalNumber(0)
    , _duration(0)
    , _provider(nullptr)
    , _favoritedTime(0)
    , _downloadedTime(0)
    , _playable(true)
    , _persistence(true)
    , _playing(false)
    , _recommendationsCount(0)
{
}

// Pointers obtained from getTags or getParentalRating become invalid here. The provider is left
// alone.
AvContent::~AvContent()
{
    delete _parentalRating;
    while (!_tags.empty()) {
        delete _tags.back();
        _tags.pop_back();
    }
}

std::string AvContent::getTitle() { return _name; }
std::string AvContent::getDescription() { return _description; }
void AvContent::setDescription(std::string description) { _description = std::move(description); }
std::string AvContent::getUri() { return _uri; }
void AvContent::setUri(std::string uri) { _uri = std::move(uri); }
std::string AvContent::getLogoUri() { return _logoUri; }
void AvContent::setLogoUri(std::string logoUri) { _logoUri = std::move(logoUri); }
ParentalRating* AvContent::getParentalRating() { return _parentalRating; }

bool AvContent::isBlockedByParentalControl()
{
    // Filled in by the engine when parental control is on; otherwise the content is not blocked,
    // whatever its rating.
    int ageLimit = 0;
    if (!ContentEngine::getInstance()->getParentalControlStatus(&ageLimit))
        return false;
    // Goes through the virtual getter, so a derived class that supplies another rating is
    // respected.
    ParentalRating* rating = getParentalRating();
    if (!rating || rating->getValue() == -1)
        return false;
    // The limit itself is blocked: with a limit of 12, ratings of 12 and 16 are blocked and 10 is
    // not.
    return ageLimit <= rating->getValue();
}

bool AvContent::isProtected() { return _protected; }
bool AvContent::isPlayable() { return _playable; }
void AvContent::setPlayable(bool playable) { _playable = playable; }
bool AvContent::isPlaying() { return _playing; }
void AvContent::setPlaying(bool playing) { _playing = playing; }
std::vector<std::string> AvContent::getGenres() { return {}; }
std::string AvContent::getDate(DateType) { return std::string(); }
AvContent::StreamType AvContent::getStreamType() { return _streamType; }
std::string AvContent::getName() { return _name; }
void AvContent::setName(std::string name) { _name = std::move(name); }
void AvContent::setPersistence(bool persistent) { _persistence = persistent; }
bool AvContent::getPersistence() { return _persistence; }
int AvContent::getDuration() { return _duration; }
// The favourite and download-time methods ignore their input and answer false or 0 here; a derived
// class that keeps such data must override both setter and getter.
void AvContent::setFavorite(bool, long) {}
bool AvContent::isFavorite() { return false; }
long AvContent::getFavoritedTime() { return 0; }
void AvContent::setDownloadedTime(long) {}
long AvContent::getDownloadedTime() { return 0; }
void AvContent::setRecommendationsCount(int count) { _recommendationsCount = count; }
int AvContent::getRecommendationsCount() { return _recommendationsCount; }

// The caller's tag is copied, so it may be destroyed afterwards. Adding ids 1, 2 and then 1 again
// leaves two entries, with the newer tag 1 still in first place.
void AvContent::addTag(Tag tag)
{
    Tag* copy = new Tag(tag.getId(), tag.getName(), tag.getLogoUri());
    // The loop variable is a reference to the pointer, so that assigning the copy changes the list
    // itself.
    for (Tag*& listed : _tags) {
        if (listed->getId() == copy->getId()) {
            delete listed;
            listed = copy;
            return;
        }
    }
    _tags.push_back(copy);
}

// Null entries are skipped. The caller keeps ownership of the passed tags, since addTag stores
// copies.
void AvContent::addTags(std::vector<Tag*> tags)
{
    for (Tag* tag : tags) {
        if (tag)
            addTag(*tag);
    }
}

// Matches by id alone; name and logo may differ. An unknown id changes nothing.
void AvContent::removeTag(Tag tag)
{
    std::string id = tag.getId();
    for (auto it = _tags.begin(); it != _tags.end(); ++it) {
        if ((*it)->getId() == id) {
            delete *it;
            _tags.erase(it);
            // Returning at once is needed because erase invalidates the iterator, and enough
            // because ids are unique.
            return;
        }
    }
}

bool AvContent::hasTag(std::string id)
{
    for (Tag* listed : _tags) {
        if (listed->getId() == id)
            return true;
    }
    return false;
}

bool AvContent::hasTag(Tag tag)
{
    return hasTag(tag.getId());
}

// The vector is a copy but its pointers are the content's own, so removing or replacing a tag
// leaves them dangling in copies taken earlier.
std::vector<Tag*> AvContent::getTags() { return _tags; }
void AvContent::setProvider(Provider* provider) { _provider = provider; }
Provider* AvContent::getProvider() { return _provider; }
