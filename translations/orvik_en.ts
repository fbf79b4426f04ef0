<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>BuildInfo</name>
    <message>
        <source>about.release%1%2</source>
        <translation>Orvik TV %1, built on %2</translation>
    </message>
</context>
<context>
    <name>CeHandler</name>
    <message>
        <source>contentengine.playlist.favorite</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>contentengine.playlist.recommended</source>
        <translation>Recommended</translation>
    </message>
</context>
<context>
    <name>ClipItemDelegate</name>
    <message>
        <source>clip.tap.info</source>
        <translation>Tap to load more clips</translation>
    </message>
    <message>
        <source>clip.nomore.info</source>
        <translation>All clips are loaded</translation>
    </message>
</context>
<context>
    <name>CollectionView</name>
    <message numerus="yes">
        <source>activedownloadsinfo%n</source>
        <translation>
            <numerusform>%n active download</numerusform>
            <numerusform>%n active downloads</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>time.hoursago%n</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CtxButtonArea</name>
    <message>
        <source>button.record.start</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>button.record.stop</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>button.scheduling.remove</source>
        <translation>Cancel recording</translation>
    </message>
    <message>
        <source>button.favorite.add</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>button.favorite.remove</source>
        <translation>Unfavourite</translation>
    </message>
    <message>
        <source>favoritecard.title.added</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>favoritecard.text.added</source>
        <translation>Added to your favourites.</translation>
    </message>
    <message>
        <source>favoritecard.title.removed</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>favoritecard.text.removed</source>
        <translation>Removed from your favourites.</translation>
    </message>
    <message>
        <source>favoritecard.title.error</source>
        <translation>Favourites</translation>
    </message>
    <message>
        <source>favoritecard.heading.error</source>
        <translation>Nothing selected</translation>
    </message>
    <message>
        <source>favoritecard.text.error</source>
        <translation>Choose a programme or a clip first.</translation>
    </message>
    <message>
        <source>button.reminder.set</source>
        <translation>Remind me</translation>
    </message>
    <message>
        <source>button.reminder.remove</source>
        <translation>No reminder</translation>
    </message>
    <message>
        <source>remindercard.title.added</source>
        <translation>Reminder set</translation>
    </message>
    <message>
        <source>remindercard.title.removed</source>
        <translation>Reminder removed</translation>
    </message>
    <message>
        <source>remindercard.text.removed</source>
        <translation>You will not be reminded of this programme.</translation>
    </message>
    <message>
        <source>remindercard.title.error</source>
        <translation>No reminder</translation>
    </message>
    <message>
        <source>remindercard.text.error</source>
        <translation>This programme starts too soon for a reminder.</translation>
    </message>
</context>
<context>
    <name>CtxClipInfoArea</name>
    <message numerus="yes">
        <source>clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n view</numerusform>
            <numerusform>%n views</numerusform>
        </translation>
    </message>
    <message>
        <source>clip.info.duration%1</source>
        <translation>Duration: %1</translation>
    </message>
</context>
<context>
    <name>CtxDescriptionArea</name>
    <message>
        <source>description.info.notavailable</source>
        <translation>No description available</translation>
    </message>
</context>
<context>
    <name>CtxMainCardControl</name>
    <message>
        <source>recording.timer.setting.failed.heading</source>
        <translation>Recording not set</translation>
    </message>
    <message>
        <source>recording.timer.setting.failed.no.program</source>
        <translation>No programme is selected to record.</translation>
    </message>
    <message>
        <source>feature.info.title.notavailable</source>
        <translation>Not available</translation>
    </message>
    <message>
        <source>feature.info.heading.notavailable</source>
        <translation>Recommending is not available</translation>
    </message>
    <message>
        <source>feature.info.text.notavailable</source>
        <translation>No social network is set up on this computer.</translation>
    </message>
</context>
<context>
    <name>CtxNameAreaWidget</name>
    <message>
        <source>channel.info.name.notavailable</source>
        <translation>No channel name</translation>
    </message>
</context>
<context>
    <name>CtxNotificationCard</name>
    <message>
        <source>notificationcard.button.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>notificationcard.button.cancel</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CtxProgramInfoArea</name>
    <message>
        <source>program.info.name.notavailable</source>
        <translation>Programme information not available</translation>
    </message>
    <message>
        <source>program.info.progress.hour</source>
        <translation> h</translation>
    </message>
    <message>
        <source>program.info.progress.minute</source>
        <translation> min</translation>
    </message>
    <message>
        <source>program.info.ended</source>
        <translation>Ended</translation>
    </message>
</context>
<context>
    <name>CtxRecommendationBottomArea</name>
    <message>
        <source>error.info.nosignal</source>
        <translation>No signal</translation>
    </message>
    <message numerus="yes">
        <source>recommendation.info.count%n</source>
        <translation>
            <numerusform>%n recommendation</numerusform>
            <numerusform>%n recommendations</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CtxRecommendationCard</name>
    <message>
        <source>button.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>button.back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>recommend.info.via</source>
        <translation>Recommend via</translation>
    </message>
    <message>
        <source>recommend.info.recommenders</source>
        <translation>Recommended by</translation>
    </message>
    <message>
        <source>recommendation.info.clicktologin</source>
        <translation>Click to log in</translation>
    </message>
    <message>
        <source>recommendation.info.errortwitter</source>
        <translation>Twitter
Not set up</translation>
    </message>
    <message>
        <source>recommendation.info.errorfacebook</source>
        <translation>Facebook
Not set up</translation>
    </message>
    <message>
        <source>recommendation.info.errorlinkedin</source>
        <translation>LinkedIn
Not set up</translation>
    </message>
</context>
<context>
    <name>CtxRecommendationCardCtrl</name>
    <message>
        <source>recommend.info.needsaccess%1</source>
        <translation>%1 needs access to your account</translation>
    </message>
    <message>
        <source>recommend.info.pinentry</source>
        <translation>Enter the verification code shown in your browser:</translation>
    </message>
</context>
<context>
    <name>CtxRelatedContentCard</name>
    <message>
        <source>button.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>button.back</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>CtxWifiReceiverCard</name>
    <message>
        <source>button.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>button.select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>receiver.found</source>
        <translation>Receiver found</translation>
    </message>
    <message>
        <source>receivers.found</source>
        <translation>Receivers found</translation>
    </message>
</context>
<context>
    <name>ESGProgramItemDelegate</name>
    <message>
        <source>parentalcontrol.info.title</source>
        <translation>Blocked by parental control</translation>
    </message>
</context>
<context>
    <name>ESGView</name>
    <message>
        <source>programguide.title</source>
        <translation>Programme guide</translation>
    </message>
    <message>
        <source>find.title</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>button.matches</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>button.listview</source>
        <translation>List</translation>
    </message>
    <message>
        <source>button.descriptionview</source>
        <translation>Details</translation>
    </message>
</context>
<context>
    <name>ExternalStrings</name>
    <message numerus="yes">
        <source>time.hoursago%n</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>activedownloadsinfo%n</source>
        <translation>
            <numerusform>%n active download</numerusform>
            <numerusform>%n active downloads</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n view</numerusform>
            <numerusform>%n views</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommendation.info.count%n</source>
        <translation>
            <numerusform>%n recommendation</numerusform>
            <numerusform>%n recommendations</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>extras.clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n view</numerusform>
            <numerusform>%n views</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.progress%n</source>
        <translation>
            <numerusform>Searching for channels: %n%</numerusform>
            <numerusform>Searching for channels: %n%</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.found%n</source>
        <translation>
            <numerusform>%n channel found</numerusform>
            <numerusform>%n channels found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.foundchannels%n</source>
        <translation>
            <numerusform>Found %n channel</numerusform>
            <numerusform>Found %n channels</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.days%n</source>
        <translation>
            <numerusform>Starts in %n day</numerusform>
            <numerusform>Starts in %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.hours%n</source>
        <translation>
            <numerusform>Starts in %n hour</numerusform>
            <numerusform>Starts in %n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommend.info.recommendby%n</source>
        <translation>
            <numerusform>Recommended by %n person</numerusform>
            <numerusform>Recommended by %n people</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.minutes%n</source>
        <translation>
            <numerusform>Starts in %n minute</numerusform>
            <numerusform>Starts in %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommend_info_recommendby%n</source>
        <translation>
            <numerusform>Recommended by %n person</numerusform>
            <numerusform>Recommended by %n people</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>time_hoursago%n</source>
        <translation>
            <numerusform>%n hour ago</numerusform>
            <numerusform>%n hours ago</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>clip_info_viewcount%n</source>
        <translation>
            <numerusform>%n view</numerusform>
            <numerusform>%n views</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommendation_info_count%n</source>
        <translation>
            <numerusform>%n recommendation</numerusform>
            <numerusform>%n recommendations</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>extras_clip_info_viewcount%n</source>
        <translation>
            <numerusform>%n view</numerusform>
            <numerusform>%n views</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch_progress%n</source>
        <translation>
            <numerusform>Searching for channels: %n%</numerusform>
            <numerusform>Searching for channels: %n%</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch_found%n</source>
        <translation>
            <numerusform>%n channel found</numerusform>
            <numerusform>%n channels found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch_foundchannels%n</source>
        <translation>
            <numerusform>Found %n channel</numerusform>
            <numerusform>Found %n channels</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program_info_starts_days%n</source>
        <translation>
            <numerusform>Starts in %n day</numerusform>
            <numerusform>Starts in %n days</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program_info_starts_hours%n</source>
        <translation>
            <numerusform>Starts in %n hour</numerusform>
            <numerusform>Starts in %n hours</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program_info_starts_minutes%n</source>
        <translation>
            <numerusform>Starts in %n minute</numerusform>
            <numerusform>Starts in %n minutes</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommend_info_recommendby_%n</source>
        <translation>
            <numerusform>Recommended by %n person</numerusform>
            <numerusform>Recommended by %n people</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExtrClipInfoWidget</name>
    <message>
        <source>extras.clip.info.duration%1</source>
        <translation>Duration: %1</translation>
    </message>
    <message numerus="yes">
        <source>extras.clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n view</numerusform>
            <numerusform>%n views</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExtrMediaInfoWidget</name>
    <message>
        <source>extras.info.nodata</source>
        <translation>No information is available for this item any more.</translation>
    </message>
</context>
<context>
    <name>ExtrasView</name>
    <message>
        <source>button.close</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>ExtrasViewControl</name>
    <message>
        <source>extras.tab.programinfo</source>
        <translation>Programme info</translation>
    </message>
    <message>
        <source>extras.tab.clipinfo</source>
        <translation>Clip info</translation>
    </message>
    <message>
        <source>extras.tab.relatedvideos</source>
        <translation>Related videos</translation>
    </message>
</context>
<context>
    <name>InstructionView</name>
    <message>
        <source>intro.button.about.instructions.back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>intro.button.about.instructions.continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>intro.title.instructions</source>
        <translation>Getting started</translation>
    </message>
</context>
<context>
    <name>IntroEula</name>
    <message>
        <source>intro.button.eula.accept</source>
        <translation>Accept</translation>
    </message>
    <message>
        <source>intro.button.eula.reject</source>
        <translation>Reject</translation>
    </message>
    <message>
        <source>intro.title.eula</source>
        <translation>Terms of use</translation>
    </message>
</context>
<context>
    <name>LocationNames</name>
    <message>
        <source>Full Scan</source>
        <translation>Full Scan</translation>
    </message>
    <message>
        <source>Sample multiplexes</source>
        <translation>Sample multiplexes</translation>
    </message>
</context>
<context>
    <name>LocationView</name>
    <message>
        <source>intro.button.about.instructions.continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>intro.location.line1</source>
        <translation>Choose your location.</translation>
    </message>
    <message>
        <source>intro.location.line2</source>
        <translation>The channel search looks for the channels broadcast there; Full Scan searches every channel of the band.</translation>
    </message>
    <message>
        <source>intro.title.location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>receiver.searching.info</source>
        <translation>Looking for the TV receiver. Make sure that it is plugged in.</translation>
    </message>
</context>
<context>
    <name>MMGView</name>
    <message>
        <source>videocatalog.title</source>
        <translation>Video catalogue</translation>
    </message>
    <message>
        <source>videocatalog.viewmode.description</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>videocatalog.viewmode.preview</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>videocatalog.viewmode.list</source>
        <translation>List</translation>
    </message>
</context>
<context>
    <name>MaintenanceViewControl</name>
    <message>
        <source>button.stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>channelsearch.canceled.text</source>
        <translation>The channel search was canceled.</translation>
    </message>
    <message>
        <source>channelsearch.complete</source>
        <translation>Search complete</translation>
    </message>
    <message>
        <source>channelsearch.failed</source>
        <translation>Search failed</translation>
    </message>
    <message>
        <source>channelsearch.failed.info</source>
        <translation>No channels were found. Check the antenna and the location, then search again from the settings.</translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.found%n</source>
        <translation>
            <numerusform>%n channel found</numerusform>
            <numerusform>%n channels found</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.foundchannels%n</source>
        <translation>
            <numerusform>%n channel found.</numerusform>
            <numerusform>%n channels found.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.progress%n</source>
        <translation>
            <numerusform>Searching for channels: %n%</numerusform>
            <numerusform>Searching for channels: %n%</numerusform>
        </translation>
    </message>
    <message>
        <source>channelsearch.searching.heading</source>
        <translation>Searching</translation>
    </message>
    <message>
        <source>channelsearch.searching.text</source>
        <translation>Tuning to the first frequencies...</translation>
    </message>
    <message>
        <source>channelsearch.starting.info</source>
        <translation>The channel search is starting.</translation>
    </message>
    <message>
        <source>channelsearch.starting.title</source>
        <translation>Channel search</translation>
    </message>
    <message>
        <source>channelsearch.stopped.header</source>
        <translation>Channel search</translation>
    </message>
    <message>
        <source>channelsearch.stopped.text</source>
        <translation>The channel search has stopped.</translation>
    </message>
    <message>
        <source>channelsearch.stopped.title</source>
        <translation>Search stopped</translation>
    </message>
    <message>
        <source>channelsearch.title</source>
        <translation>Channel search</translation>
    </message>
    <message>
        <source>intro.instructions.page1.text</source>
        <translation>Plug the TV receiver stick into a free USB port of your computer. The program finds it by itself.</translation>
    </message>
    <message>
        <source>intro.instructions.page1.title</source>
        <translation>Plug in the receiver</translation>
    </message>
    <message>
        <source>intro.instructions.page2.text</source>
        <translation>Connect the antenna to the receiver. Outdoor or rooftop antennas give the best picture; place an indoor antenna near a window.</translation>
    </message>
    <message>
        <source>intro.instructions.page2.title</source>
        <translation>Connect the antenna</translation>
    </message>
    <message>
        <source>intro.instructions.page3.text</source>
        <translation>Choose your location on the next page. The channel search then finds the channels broadcast there; it takes a few minutes.</translation>
    </message>
    <message>
        <source>intro.instructions.page3.title</source>
        <translation>Find your channels</translation>
    </message>
    <message>
        <source>intro.instructions.page4.text</source>
        <translation>When the search ends the first channel plays. The channel bar shows what is on now and next.</translation>
    </message>
    <message>
        <source>intro.instructions.page4.title</source>
        <translation>Watch TV</translation>
    </message>
    <message>
        <source>intro.instructions.page5.text</source>
        <translation>Page Up and Page Down change the channel; type its number to go straight to it. Up shows the channel bar, Down the menu bar with the guide, recordings and settings, Enter or X the programme&apos;s card, where C, V, B and N press its buttons. E opens the guide (there C picks a day and time, V changes the view, B finds and N plays), S the settings. Space pauses live TV, + and - set the volume, M mutes, F fills the screen. Backspace goes back; Esc quits the program.</translation>
    </message>
    <message>
        <source>intro.instructions.page5.title</source>
        <translation>Keyboard and remote control</translation>
    </message>
    <message>
        <source>receiver.searching.failed</source>
        <translation>No TV receiver was found. Plug in the receiver stick and wait a moment.</translation>
    </message>
    <message>
        <source>receiver.searching.info</source>
        <translation>Looking for the TV receiver. Make sure that it is plugged in.</translation>
    </message>
    <message>
        <source>receiver.searching.subtitle</source>
        <translation>Please wait</translation>
    </message>
    <message>
        <source>receiver.searching.title</source>
        <translation>Searching for the receiver</translation>
    </message>
    <message>
        <source>receiver.unplugged.info</source>
        <translation>The TV receiver was unplugged. Plug it in again to go on watching.</translation>
    </message>
    <message>
        <source>receiver.unplugged.subtitle</source>
        <translation>No receiver</translation>
    </message>
    <message>
        <source>receiver.unplugged.title</source>
        <translation>Receiver unplugged</translation>
    </message>
    <message>
        <source>recorder.error.internal</source>
        <translation>The TV receiver stopped working. Plug it in again or restart the program.</translation>
    </message>
</context>
<context>
    <name>OrvikMainWindow</name>
    <message>
        <source>Always on top</source>
        <translation>Always on top</translation>
    </message>
</context>
<context>
    <name>PlaybackViewControl</name>
    <message>
        <source>videocatalog.noclip.header</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>videocatalog.noclip.title</source>
        <translation>No clip chosen</translation>
    </message>
    <message>
        <source>videocatalog.noclip.text</source>
        <translation>Search the catalogue or open a recording to watch it here.</translation>
    </message>
    <message>
        <source>playback.mode.title</source>
        <translation>Video</translation>
    </message>
</context>
<context>
    <name>PlayerControlBar</name>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Play</translation>
    </message>
</context>
<context>
    <name>PlaylistObject</name>
    <message>
        <source>recordings.playlist.all</source>
        <translation>All recordings</translation>
    </message>
    <message>
        <source>recordings.playlist.today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>recordings.playlist.tomorrow</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>recordings.playlist.older</source>
        <translation>Older</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.this</source>
        <translation>This week</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.one</source>
        <translation>Last week</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.two</source>
        <translation>Two weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.three</source>
        <translation>Three weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.four</source>
        <translation>Four weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.five</source>
        <translation>Five weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.month.january</source>
        <translation>January</translation>
    </message>
    <message>
        <source>recordings.playlist.month.february</source>
        <translation>February</translation>
    </message>
    <message>
        <source>recordings.playlist.month.march</source>
        <translation>March</translation>
    </message>
    <message>
        <source>recordings.playlist.month.april</source>
        <translation>April</translation>
    </message>
    <message>
        <source>recordings.playlist.month.may</source>
        <translation>May</translation>
    </message>
    <message>
        <source>recordings.playlist.month.june</source>
        <translation>June</translation>
    </message>
    <message>
        <source>recordings.playlist.month.july</source>
        <translation>July</translation>
    </message>
    <message>
        <source>recordings.playlist.month.august</source>
        <translation>August</translation>
    </message>
    <message>
        <source>recordings.playlist.month.september</source>
        <translation>September</translation>
    </message>
    <message>
        <source>recordings.playlist.month.october</source>
        <translation>October</translation>
    </message>
    <message>
        <source>recordings.playlist.month.november</source>
        <translation>November</translation>
    </message>
    <message>
        <source>recordings.playlist.month.december</source>
        <translation>December</translation>
    </message>
    <message>
        <source>schedulings.playlist.all</source>
        <translation>All scheduled recordings</translation>
    </message>
    <message>
        <source>schedulings.playlist.monday</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>schedulings.playlist.tuesday</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>schedulings.playlist.wednesday</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>schedulings.playlist.thursday</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>schedulings.playlist.friday</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>schedulings.playlist.saturday</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>schedulings.playlist.sunday</source>
        <translation>Sunday</translation>
    </message>
</context>
<context>
    <name>ProgramProgressWidget</name>
    <message>
        <source>program.info.progress.hour</source>
        <translation> h</translation>
    </message>
    <message>
        <source>program.info.progress.minute</source>
        <translation> min</translation>
    </message>
</context>
<context>
    <name>ProgressInfoAreaLogic</name>
    <message numerus="yes">
        <source>program.info.starts.hours%n</source>
        <translation>
            <numerusform>%n h</numerusform>
            <numerusform>%n h</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.minutes%n</source>
        <translation>
            <numerusform>%n min</numerusform>
            <numerusform>%n min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.days%n</source>
        <translation>
            <numerusform>%n d</numerusform>
            <numerusform>%n d</numerusform>
        </translation>
    </message>
    <message>
        <source>program.info.startsin</source>
        <translation>Starts in </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.seconds%n</source>
        <translation>
            <numerusform>%n s</numerusform>
            <numerusform>%n s</numerusform>
        </translation>
    </message>
    <message>
        <source>program.info.timeleft%1</source>
        <translation>%1 left</translation>
    </message>
</context>
<context>
    <name>RadioScreen</name>
    <message>
        <source>radio.service</source>
        <translation>Radio</translation>
    </message>
</context>
<context>
    <name>RecView</name>
    <message>
        <source>recordings.title</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>schedulings.title</source>
        <translation>Scheduled recordings</translation>
    </message>
    <message>
        <source>button.listview</source>
        <translation>List</translation>
    </message>
    <message>
        <source>button.descriptionview</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>recordings.empty</source>
        <translation>No recordings yet. Record a programme from its card in the live view or the guide.</translation>
    </message>
    <message>
        <source>schedulings.empty</source>
        <translation>No recordings are scheduled.</translation>
    </message>
</context>
<context>
    <name>RecViewHeaderSection</name>
    <message>
        <source>recordings.playlist.today</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>recordings.playlist.tomorrow</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>schedulings.playlist.monday</source>
        <translation>Monday</translation>
    </message>
    <message>
        <source>schedulings.playlist.tuesday</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <source>schedulings.playlist.wednesday</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <source>schedulings.playlist.thursday</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <source>schedulings.playlist.friday</source>
        <translation>Friday</translation>
    </message>
    <message>
        <source>schedulings.playlist.saturday</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <source>schedulings.playlist.sunday</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <source>schedulings.playlist.all</source>
        <translation>All scheduled recordings</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.this</source>
        <translation>This week</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.one</source>
        <translation>Last week</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.two</source>
        <translation>Two weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.three</source>
        <translation>Three weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.four</source>
        <translation>Four weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.five</source>
        <translation>Five weeks ago</translation>
    </message>
    <message>
        <source>recordings.playlist.month.january</source>
        <translation>January</translation>
    </message>
    <message>
        <source>recordings.playlist.month.february</source>
        <translation>February</translation>
    </message>
    <message>
        <source>recordings.playlist.month.march</source>
        <translation>March</translation>
    </message>
    <message>
        <source>recordings.playlist.month.april</source>
        <translation>April</translation>
    </message>
    <message>
        <source>recordings.playlist.month.may</source>
        <translation>May</translation>
    </message>
    <message>
        <source>recordings.playlist.month.june</source>
        <translation>June</translation>
    </message>
    <message>
        <source>recordings.playlist.month.july</source>
        <translation>July</translation>
    </message>
    <message>
        <source>recordings.playlist.month.august</source>
        <translation>August</translation>
    </message>
    <message>
        <source>recordings.playlist.month.september</source>
        <translation>September</translation>
    </message>
    <message>
        <source>recordings.playlist.month.october</source>
        <translation>October</translation>
    </message>
    <message>
        <source>recordings.playlist.month.november</source>
        <translation>November</translation>
    </message>
    <message>
        <source>recordings.playlist.month.december</source>
        <translation>December</translation>
    </message>
    <message>
        <source>recordings.playlist.older</source>
        <translation>Older</translation>
    </message>
    <message>
        <source>recordings.playlist.all</source>
        <translation>All recordings</translation>
    </message>
</context>
<context>
    <name>RecViewItemDelegate</name>
    <message>
        <source>parentalcontrol.info.title</source>
        <translation>Blocked by parental control</translation>
    </message>
</context>
<context>
    <name>ReceiverWidget</name>
    <message>
        <source>settings.receivers</source>
        <translation>Receivers</translation>
    </message>
    <message>
        <source>settings.receivers.discovered</source>
        <translation>Receivers found</translation>
    </message>
    <message>
        <source>settings.receiver.selected</source>
        <translation>Current receiver:</translation>
    </message>
    <message>
        <source>settings.receiver.refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>settings.receiver.select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>settings.receiver.reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>settings.receiver.selecting</source>
        <translation>Selecting %1…</translation>
    </message>
    <message>
        <source>settings.receiver.select.success.please.restart.orvik</source>
        <translation>Receiver selected. Restart Orvik TV to use it.</translation>
    </message>
    <message>
        <source>settings.receiver.select.success</source>
        <translation>Receiver selected.</translation>
    </message>
    <message>
        <source>settings.receiver.select.failure</source>
        <translation>The receiver could not be selected.</translation>
    </message>
    <message>
        <source>settings.receiver.reset.success.please.restart.orvik</source>
        <translation>Receivers set back to their defaults. Restart Orvik TV.</translation>
    </message>
    <message>
        <source>settings.receiver.reset.failure</source>
        <translation>The receivers could not be reset.</translation>
    </message>
    <message>
        <source>Ip:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
</context>
<context>
    <name>RecorderHandler</name>
    <message>
        <source>recording.timer.setting.failed.heading</source>
        <translation>Recording could not be set</translation>
    </message>
    <message>
        <source>recording.timer.setting.failed.no.program</source>
        <translation>Only programmes can be recorded.</translation>
    </message>
    <message>
        <source>recording.timer.remove.failed.heading</source>
        <translation>Recording could not be cancelled</translation>
    </message>
    <message>
        <source>recording.timer.remove.failed.recording.not.found</source>
        <translation>The scheduled recording was not found.</translation>
    </message>
    <message>
        <source>recording.remove.failed.heading</source>
        <translation>Recording could not be deleted</translation>
    </message>
    <message>
        <source>recording.remove.failed.recording.not.found</source>
        <translation>The recording was not found.</translation>
    </message>
    <message>
        <source>recorder.error.insufficientdiskspace</source>
        <translation>There is not enough disk space.</translation>
    </message>
    <message>
        <source>recorder.error.conflictingtimer</source>
        <translation>Another recording is scheduled at the same time.</translation>
    </message>
    <message>
        <source>recorder.error.invalidtime</source>
        <translation>The programme has already ended.</translation>
    </message>
    <message>
        <source>recorder.error.init</source>
        <translation>The recorder is not ready.</translation>
    </message>
    <message>
        <source>recorder.error.internal</source>
        <translation>The recorder could not do that.</translation>
    </message>
    <message>
        <source>recorder.error.recording</source>
        <translation>The recording failed.</translation>
    </message>
</context>
<context>
    <name>ReminderNotice</name>
    <message>
        <source>reminder.title</source>
        <translation>Reminder</translation>
    </message>
    <message>
        <source>reminder.starts%1</source>
        <translation>%1 starts soon.</translation>
    </message>
    <message>
        <source>reminder.starts.on%1%2</source>
        <translation>%1 starts soon on %2.</translation>
    </message>
    <message>
        <source>reminder.starts.at%1%2%3</source>
        <translation>%1 starts at %2 on %3.</translation>
    </message>
    <message>
        <source>remindercard.text.added</source>
        <translation>You will be reminded before it starts.</translation>
    </message>
    <message>
        <source>remindercard.text.added%1%2</source>
        <translation>You will be reminded at %1, %2 minutes before it starts.</translation>
    </message>
</context>
<context>
    <name>RecordingIndicator</name>
    <message>
        <source>recording.indicator</source>
        <translation>Recording</translation>
    </message>
</context>
<context>
    <name>ScmRecommenderListWidget</name>
    <message>
        <source>recommend.info.recommenders</source>
        <translation>Recommended by</translation>
    </message>
</context>
<context>
    <name>SearchView</name>
    <message>
        <source>search.title</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>SettingsAboutPage</name>
    <message>
        <source>intro.button.about.instructions.back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>intro.button.about.instructions.continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>intro.title.about</source>
        <translation>About</translation>
    </message>
    <message>
        <source>intro.about.releasenotes</source>
        <translation>1. Release notes</translation>
    </message>
</context>
<context>
    <name>SettingsListWidget</name>
    <message>
        <source>settings.info.selected</source>
        <translation>Selected:</translation>
    </message>
    <message>
        <source>settings.language.visual.hearing.impaired</source>
        <translation>Visually or hearing impaired</translation>
    </message>
</context>
<context>
    <name>SettingsParentalControlWidget</name>
    <message>
        <source>settings.parentalcontrolwidget.enter.pincode.text</source>
        <translation>PIN</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.enabled.text</source>
        <translation>Parental control on</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.age.text</source>
        <translation>Block from age</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.newpin.text</source>
        <translation>New PIN</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.repeatpin.text</source>
        <translation>New PIN again</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.changepin.button</source>
        <translation>Change PIN</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.changed</source>
        <translation>PIN changed. Enter the new PIN to unlock.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.failed</source>
        <translation>The PIN could not be changed.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.invalid</source>
        <translation>The new PIN must have four digits.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.mismatch</source>
        <translation>The two new PINs differ.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.wrong</source>
        <translation>Wrong PIN. Try again.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.first</source>
        <translation>First PIN: 0000</translation>
    </message>
</context>
<context>
    <name>SettingsScanConfigurationWidget</name>
    <message>
        <source>button.channelsearch</source>
        <translation>Find channels</translation>
    </message>
    <message>
        <source>settings.info.selected</source>
        <translation>Selected:</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>settings.title</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>settings.tab.update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>settings.tab.receiver</source>
        <translation>Receiver</translation>
    </message>
    <message>
        <source>settings.tab.wifireceiver</source>
        <translation>Wi-Fi receiver</translation>
    </message>
</context>
<context>
    <name>SocialMediaPluginHandler</name>
    <message>
        <source>recommend.info.needsaccess%1</source>
        <translation>Access to your account is needed%1</translation>
    </message>
    <message>
        <source>recommend.info.pinentry</source>
        <translation>Enter the verification code shown in your browser:</translation>
    </message>
    <message>
        <source>recommend.pluginnotinitialized</source>
        <translation>The network is not available</translation>
    </message>
    <message>
        <source>recommend.contentempty</source>
        <translation>Nothing to recommend</translation>
    </message>
    <message>
        <source>recommend.hasbeenrecommended</source>
        <translation>has been recommended</translation>
    </message>
    <message>
        <source>recommend.failed</source>
        <translation>Recommendation failed</translation>
    </message>
</context>
<context>
    <name>StreamingPluginHandler</name>
    <message>
        <source>contentengine.playlist.lastsearch</source>
        <translation>Last search</translation>
    </message>
    <message>
        <source>extras.tab.relatedvideos</source>
        <translation>Related videos</translation>
    </message>
</context>
<context>
    <name>TimeSelectorView</name>
    <message>
        <source>timeselector.select</source>
        <translation>Go to a day and time</translation>
    </message>
    <message>
        <source>timeselector.day</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>timeselector.time</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>timeselector.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>timeselector.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>timeselector.currenttime</source>
        <translation>Now</translation>
    </message>
</context>
<context>
    <name>TimeTexts</name>
    <message>
        <source>date.format.numericday</source>
        <translation>MM/dd</translation>
    </message>
    <message>
        <source>date.format.shortday</source>
        <translation>ddd d</translation>
    </message>
    <message>
        <source>date.format.longday</source>
        <translation>dddd, MMMM d</translation>
    </message>
    <message>
        <source>date.format.longdate</source>
        <translation>MMMM d, yyyy</translation>
    </message>
</context>
<context>
    <name>ToastCtrl</name>
    <message>
        <source> from channel %1</source>
        <translation> from channel %1</translation>
    </message>
    <message>
        <source> recommends </source>
        <translation> recommends </translation>
    </message>
    <message>
        <source>Clip %1</source>
        <translation>Clip %1</translation>
    </message>
    <message>
        <source>Recommendation %1/%2</source>
        <translation>Recommendation %1/%2</translation>
    </message>
</context>
<context>
    <name>TvViewControl</name>
    <message>
        <source>recording.starting.title</source>
        <translation>Recording starts</translation>
    </message>
    <message>
        <source>recording.starting.description</source>
        <translation>The recording is about to start.</translation>
    </message>
    <message>
        <source>recording.started.title</source>
        <translation>Recording</translation>
    </message>
    <message>
        <source>recording.started.description</source>
        <translation>The recording has started.</translation>
    </message>
    <message>
        <source>recording.finished.title</source>
        <translation>Recording finished</translation>
    </message>
    <message>
        <source>recording.finished.description</source>
        <translation>The recording is in your recordings.</translation>
    </message>
    <message>
        <source>scheduling.removed.title</source>
        <translation>Recording cancelled</translation>
    </message>
    <message>
        <source>scheduling.removed.description</source>
        <translation>The scheduled recording was removed.</translation>
    </message>
    <message>
        <source>receiver.unplugged.title</source>
        <translation>Receiver unplugged</translation>
    </message>
    <message>
        <source>receiver.unplugged.subtitle</source>
        <translation>No receiver</translation>
    </message>
    <message>
        <source>receiver.unplugged.info</source>
        <translation>The TV receiver was unplugged. Plug it in again to go on watching.</translation>
    </message>
    <message>
        <source>recorder.error.internal</source>
        <translation>The TV receiver stopped working. Plug it in again or restart the program.</translation>
    </message>
    <message>
        <source>parentalcontrol.info.heading</source>
        <translation>Blocked by parental control</translation>
    </message>
    <message>
        <source>parentalcontrol.info.text</source>
        <translation>This programme is above the age limit set in the settings.</translation>
    </message>
    <message>
        <source>lowsignal.info.title</source>
        <translation>Weak signal</translation>
    </message>
    <message>
        <source>lowsignal.info.heading</source>
        <translation>The picture may break up</translation>
    </message>
    <message>
        <source>lowsignal.info.text</source>
        <translation>Move the antenna or the receiver for a better signal.</translation>
    </message>
    <message>
        <source>nosignal.info.title</source>
        <translation>No signal</translation>
    </message>
    <message>
        <source>nosignal.info.heading</source>
        <translation>Nothing comes in on this channel</translation>
    </message>
    <message>
        <source>nosignal.info.text</source>
        <translation>Check that the antenna is plugged in, and the location chosen in the settings.</translation>
    </message>
    <message>
        <source>batterylevel.info.title</source>
        <translation>Battery low</translation>
    </message>
    <message>
        <source>batterylevel.info.heading</source>
        <translation>Receiver battery</translation>
    </message>
    <message>
        <source>batterylevel.info.text%1</source>
        <translation>The receiver&apos;s battery is at %1 %. Charge it soon.</translation>
    </message>
</context>
<context>
    <name>UIControl</name>
    <message>
        <source>Orvik</source>
        <translation>Orvik</translation>
    </message>
    <message>
        <source>messagecard.question.ongoing.recordings</source>
        <translation>Recordings are running</translation>
    </message>
    <message>
        <source>messagecard.confirm.following.recordings.stop</source>
        <translation>Quitting stops these recordings:</translation>
    </message>
    <message>
        <source>update.installer.notverified</source>
        <translation>The update was not installed</translation>
    </message>
    <message>
        <source>update.installer.folderopened</source>
        <translation>Its folder opens so that you can check it.</translation>
    </message>
</context>
<context>
    <name>UIOption</name>
    <message>
        <source>settings.option.id.ui.language</source>
        <translation>Interface language</translation>
    </message>
    <message>
        <source>settings.option.id.description.language</source>
        <translation>The language of menus and texts</translation>
    </message>
    <message>
        <source>settings.option.id.compositing.enabled</source>
        <translation>Animated overlays</translation>
    </message>
    <message>
        <source>settings.option.description.compositing.enabled</source>
        <translation>Menus are drawn over the video with animations</translation>
    </message>
    <message>
        <source>settings.option.id.hide.radio</source>
        <translation>Hide radio channels</translation>
    </message>
    <message>
        <source>settings.option.description.hide.radio</source>
        <translation>Radio channels are left out of the channel list</translation>
    </message>
    <message>
        <source>settings.option.id.hide.protected</source>
        <translation>Hide blocked channels</translation>
    </message>
    <message>
        <source>settings.option.description.hide.protected</source>
        <translation>Channels blocked by parental control are left out of the channel list</translation>
    </message>
    <message>
        <source>settings.option.id.enable.subtitles</source>
        <translation>Subtitles</translation>
    </message>
    <message>
        <source>settings.option.description.enable.subtitles</source>
        <translation>Subtitles are shown when the broadcast carries them</translation>
    </message>
    <message>
        <source>settings.option.id.esg.language</source>
        <translation>Programme guide language</translation>
    </message>
    <message>
        <source>settings.option.description.esg.language</source>
        <translation>The language of programme titles and descriptions</translation>
    </message>
    <message>
        <source>settings.option.id.audio.language</source>
        <translation>Audio language</translation>
    </message>
    <message>
        <source>settings.option.description.audio.language</source>
        <translation>The preferred language of the sound</translation>
    </message>
    <message>
        <source>settings.option.id.subtitle.language</source>
        <translation>Subtitle language</translation>
    </message>
    <message>
        <source>settings.option.description.subtitle.language</source>
        <translation>The preferred language of subtitles</translation>
    </message>
    <message>
        <source>settings.option.id.location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>settings.option.description.location</source>
        <translation>Where you are: the channel search looks for the channels of this place</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.id</source>
        <translation>Parental control</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.description</source>
        <translation>Blocks programmes rated above an age</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.enabled.id</source>
        <translation>Parental control on</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.enabled.description</source>
        <translation>Programmes rated above the age limit are blocked</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.age.id</source>
        <translation>Age limit</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.age.description</source>
        <translation>Programmes rated for older viewers are blocked</translation>
    </message>
</context>
<context>
    <name>UIOptionList</name>
    <message>
        <source>settings.category.general.title</source>
        <translation>General</translation>
    </message>
    <message>
        <source>settings.category.language.title</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>settings.category.television.title</source>
        <translation>Television</translation>
    </message>
</context>
<context>
    <name>UpdatePackageVerifier</name>
    <message>
        <source>update.verify.noauthenticatedconnection</source>
        <translation>The update server is not reached over a secure connection.</translation>
    </message>
    <message>
        <source>update.verify.nopackage</source>
        <translation>The update description names no package.</translation>
    </message>
    <message>
        <source>update.verify.otherversion</source>
        <translation>The update description now names another version.</translation>
    </message>
    <message>
        <source>update.verify.notsigned</source>
        <translation>The update description does not carry the publisher&apos;s valid signature.</translation>
    </message>
    <message>
        <source>update.verify.nodigest</source>
        <translation>The update description gives no checksum of the package.</translation>
    </message>
    <message>
        <source>update.verify.unreadable</source>
        <translation>The package cannot be read.</translation>
    </message>
    <message>
        <source>update.verify.digestdiffers</source>
        <translation>The package differs from the one the update description names.</translation>
    </message>
    <message>
        <source>update.verify.notdownloaded</source>
        <translation>It is not the package the update check downloaded.</translation>
    </message>
    <message>
        <source>update.verify.notverified</source>
        <translation>The package could not be checked against the update description.</translation>
    </message>
    <message>
        <source>update.verify.changed</source>
        <translation>The package changed after it was checked.</translation>
    </message>
    <message>
        <source>update.verify.fetchfailed</source>
        <translation>The update description could not be fetched to check the package.</translation>
    </message>
</context>
<context>
    <name>UpdatePageWidget</name>
    <message>
        <source>update.action.check</source>
        <translation>Check for updates</translation>
    </message>
    <message>
        <source>update.action.download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>update.action.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>update.action.install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>update.info.title</source>
        <translation>See whether a newer version of Orvik TV is out.</translation>
    </message>
    <message>
        <source>update.info.checking</source>
        <translation>Checking for updates…</translation>
    </message>
    <message>
        <source>update.info.available</source>
        <translation>A new version is available.</translation>
    </message>
    <message>
        <source>update.info.notavailable</source>
        <translation>You have the latest version.</translation>
    </message>
    <message>
        <source>update.info.failure</source>
        <translation>The update check failed.</translation>
    </message>
    <message>
        <source>update.info.downloadcancelled</source>
        <translation>The download was cancelled.</translation>
    </message>
    <message>
        <source>update.info.downloading</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>update.info.cancelling</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>update.info.downloadfailure</source>
        <translation>The download failed.</translation>
    </message>
    <message>
        <source>update.info.updateok</source>
        <translation>The update is ready to install.</translation>
    </message>
    <message>
        <source>update.info.noserver</source>
        <translation>No update server is set: this copy does not look for updates.</translation>
    </message>
</context>
<context>
    <name>ViewBarButtonFactory</name>
    <message>
        <source>button.videocatalog</source>
        <translation>Videos</translation>
    </message>
    <message>
        <source>button.programguide</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>button.channels</source>
        <translation>Channels</translation>
    </message>
    <message>
        <source>button.volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>button.search</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>button.settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>button.exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>button.extras</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>button.favorite.add</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>button.recommend</source>
        <translation>Recommend</translation>
    </message>
    <message>
        <source>button.back</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>button.channelsearch</source>
        <translation>Find channels</translation>
    </message>
    <message>
        <source>button.apply</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>button.windowmode</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>button.listview</source>
        <translation>List</translation>
    </message>
    <message>
        <source>button.descriptionview</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>button.selecttime</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>button.record.start</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>button.record.stop</source>
        <translation>Stop recording</translation>
    </message>
    <message>
        <source>button.recordings</source>
        <translation>Recordings</translation>
    </message>
    <message>
        <source>button.find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>button.close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>button.previous</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>button.next</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>button.matches</source>
        <translation>Matches</translation>
    </message>
    <message>
        <source>button.record.remove</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>button.record.play</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>button.schedulings</source>
        <translation>Scheduled</translation>
    </message>
    <message>
        <source>playercontrol.button.pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>playercontrol.button.forward</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>playercontrol.button.backward</source>
        <translation>Rewind</translation>
    </message>
    <message>
        <source>button.scheduling.remove</source>
        <translation>Cancel recording</translation>
    </message>
    <message>
        <source>button.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>button.cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>button.reminder.set</source>
        <translation>Remind me</translation>
    </message>
</context>
<context>
    <name>WifiReceiverWidget</name>
    <message>
        <source>settings.receiver.discovered</source>
        <translation>Networks found</translation>
    </message>
    <message>
        <source>settings.receiver.known</source>
        <translation>Known networks</translation>
    </message>
    <message>
        <source>settings.receiver.selected</source>
        <translation>Receiver</translation>
    </message>
    <message>
        <source>settings.receiver.submit</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>settings.receiver.remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>settings.receiver.clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>settings.receiver.password</source>
        <translation>Password of the network: %1</translation>
    </message>
    <message>
        <source>settings.receiver.connecting</source>
        <translation>Connecting the receiver to %1…</translation>
    </message>
    <message>
        <source>settings.receiver.please.connect</source>
        <translation>The receiver joins %1: connect this computer to %1 too.</translation>
    </message>
    <message>
        <source>settings.receiver.join.failure</source>
        <translation>The receiver could not join %1. Check the password and try again.</translation>
    </message>
    <message>
        <source>settings.receiver.infra.success</source>
        <translation>The receiver address was set.</translation>
    </message>
    <message>
        <source>settings.receiver.infra.failure</source>
        <translation>The receiver address could not be set.</translation>
    </message>
</context>
<context>
    <name>VideoViewControl</name>
    <message>
        <source>channelsearch.complete</source>
        <translation>Search complete</translation>
    </message>
    <message>
        <source>channelsearch.complete.card.title</source>
        <translation>Channel search</translation>
    </message>
    <message>
        <source>channelsearch.failed.info</source>
        <translation>No channels were found. Check the antenna and the location, then search again.</translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.foundchannels%n</source>
        <translation>
            <numerusform>Found %n channel</numerusform>
            <numerusform>Found %n channels</numerusform>
        </translation>
    </message>
    <message>
        <source>update.action.download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>update.action.install</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>update.available</source>
        <translation>Update available</translation>
    </message>
    <message>
        <source>update.error</source>
        <translation>Update failed</translation>
    </message>
    <message>
        <source>update.info.available</source>
        <translation>A new version is available.</translation>
    </message>
    <message>
        <source>update.info.downloadfailure</source>
        <translation>The download failed.</translation>
    </message>
    <message>
        <source>update.info.updateok</source>
        <translation>The update is ready to install.</translation>
    </message>
    <message>
        <source>update.ready</source>
        <translation>Update ready</translation>
    </message>
    <message>
        <source>update.title</source>
        <translation>Software update</translation>
    </message>
    <message>
        <source>windowmode.title</source>
        <translation>Window mode</translation>
    </message>
    <message>
        <source>windowmode.fullscreen.hint</source>
        <translation>Press F to return to full screen.</translation>
    </message>
</context>
</TS>
