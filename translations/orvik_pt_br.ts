<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>CollectionView</name>
    <message numerus="yes">
        <source>activedownloadsinfo%n</source>
        <translation>
            <numerusform>%n download ativo</numerusform>
            <numerusform>%n downloads ativos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>time.hoursago%n</source>
        <translation>
            <numerusform>há %n hora</numerusform>
            <numerusform>há %n horas</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExternalStrings</name>
    <message numerus="yes">
        <source>time.hoursago%n</source>
        <translation>
            <numerusform>há %n hora</numerusform>
            <numerusform>há %n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>activedownloadsinfo%n</source>
        <translation>
            <numerusform>%n download ativo</numerusform>
            <numerusform>%n downloads ativos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n visualização</numerusform>
            <numerusform>%n visualizações</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommendation.info.count%n</source>
        <translation>
            <numerusform>%n recomendação</numerusform>
            <numerusform>%n recomendações</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>extras.clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n visualização</numerusform>
            <numerusform>%n visualizações</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.progress%n</source>
        <translation>
            <numerusform>Procurando canais: %n%</numerusform>
            <numerusform>Procurando canais: %n%</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.found%n</source>
        <translation>
            <numerusform>%n canal encontrado</numerusform>
            <numerusform>%n canais encontrados</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.foundchannels%n</source>
        <translation>
            <numerusform>Encontrado %n canal</numerusform>
            <numerusform>Encontrados %n canais</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.days%n</source>
        <translation>
            <numerusform>Começa em %n dia</numerusform>
            <numerusform>Começa em %n dias</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.hours%n</source>
        <translation>
            <numerusform>Começa em %n hora</numerusform>
            <numerusform>Começa em %n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommend.info.recommendby%n</source>
        <translation>
            <numerusform>Recomendado por %n pessoa</numerusform>
            <numerusform>Recomendado por %n pessoas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.minutes%n</source>
        <translation>
            <numerusform>Começa em %n minuto</numerusform>
            <numerusform>Começa em %n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommend_info_recommendby%n</source>
        <translation>
            <numerusform>Recomendado por %n pessoa</numerusform>
            <numerusform>Recomendado por %n pessoas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>time_hoursago%n</source>
        <translation>
            <numerusform>há %n hora</numerusform>
            <numerusform>há %n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>clip_info_viewcount%n</source>
        <translation>
            <numerusform>%n visualização</numerusform>
            <numerusform>%n visualizações</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommendation_info_count%n</source>
        <translation>
            <numerusform>%n recomendação</numerusform>
            <numerusform>%n recomendações</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>extras_clip_info_viewcount%n</source>
        <translation>
            <numerusform>%n visualização</numerusform>
            <numerusform>%n visualizações</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch_progress%n</source>
        <translation>
            <numerusform>Procurando canais: %n%</numerusform>
            <numerusform>Procurando canais: %n%</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch_found%n</source>
        <translation>
            <numerusform>%n canal encontrado</numerusform>
            <numerusform>%n canais encontrados</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch_foundchannels%n</source>
        <translation>
            <numerusform>Encontrado %n canal</numerusform>
            <numerusform>Encontrados %n canais</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program_info_starts_days%n</source>
        <translation>
            <numerusform>Começa em %n dia</numerusform>
            <numerusform>Começa em %n dias</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program_info_starts_hours%n</source>
        <translation>
            <numerusform>Começa em %n hora</numerusform>
            <numerusform>Começa em %n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program_info_starts_minutes%n</source>
        <translation>
            <numerusform>Começa em %n minuto</numerusform>
            <numerusform>Começa em %n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>recommend_info_recommendby_%n</source>
        <translation>
            <numerusform>Recomendado por %n pessoa</numerusform>
            <numerusform>Recomendado por %n pessoas</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>OrvikMainWindow</name>
    <message>
        <source>Always on top</source>
        <translation>Sempre visível</translation>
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
