<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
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
    <name>OrvikMainWindow</name>
    <message>
        <source>Always on top</source>
        <translation>Always on top</translation>
    </message>
</context>
<context>
    <name>UIControl</name>
    <message>
        <source>Orvik</source>
        <translation>Orvik</translation>
    </message>
</context>
</TS>
