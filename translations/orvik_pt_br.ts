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
    <name>PlaylistObject</name>
    <message>
        <source>recordings.playlist.all</source>
        <translation>Todas as gravações</translation>
    </message>
    <message>
        <source>recordings.playlist.today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>recordings.playlist.tomorrow</source>
        <translation>Amanhã</translation>
    </message>
    <message>
        <source>recordings.playlist.older</source>
        <translation>Mais antigas</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.this</source>
        <translation>Esta semana</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.one</source>
        <translation>Semana passada</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.two</source>
        <translation>Há duas semanas</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.three</source>
        <translation>Há três semanas</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.four</source>
        <translation>Há quatro semanas</translation>
    </message>
    <message>
        <source>recordings.playlist.weeks.five</source>
        <translation>Há cinco semanas</translation>
    </message>
    <message>
        <source>recordings.playlist.month.january</source>
        <translation>Janeiro</translation>
    </message>
    <message>
        <source>recordings.playlist.month.february</source>
        <translation>Fevereiro</translation>
    </message>
    <message>
        <source>recordings.playlist.month.march</source>
        <translation>Março</translation>
    </message>
    <message>
        <source>recordings.playlist.month.april</source>
        <translation>Abril</translation>
    </message>
    <message>
        <source>recordings.playlist.month.may</source>
        <translation>Maio</translation>
    </message>
    <message>
        <source>recordings.playlist.month.june</source>
        <translation>Junho</translation>
    </message>
    <message>
        <source>recordings.playlist.month.july</source>
        <translation>Julho</translation>
    </message>
    <message>
        <source>recordings.playlist.month.august</source>
        <translation>Agosto</translation>
    </message>
    <message>
        <source>recordings.playlist.month.september</source>
        <translation>Setembro</translation>
    </message>
    <message>
        <source>recordings.playlist.month.october</source>
        <translation>Outubro</translation>
    </message>
    <message>
        <source>recordings.playlist.month.november</source>
        <translation>Novembro</translation>
    </message>
    <message>
        <source>recordings.playlist.month.december</source>
        <translation>Dezembro</translation>
    </message>
    <message>
        <source>schedulings.playlist.all</source>
        <translation>Todas as gravações agendadas</translation>
    </message>
    <message>
        <source>schedulings.playlist.monday</source>
        <translation>Segunda-feira</translation>
    </message>
    <message>
        <source>schedulings.playlist.tuesday</source>
        <translation>Terça-feira</translation>
    </message>
    <message>
        <source>schedulings.playlist.wednesday</source>
        <translation>Quarta-feira</translation>
    </message>
    <message>
        <source>schedulings.playlist.thursday</source>
        <translation>Quinta-feira</translation>
    </message>
    <message>
        <source>schedulings.playlist.friday</source>
        <translation>Sexta-feira</translation>
    </message>
    <message>
        <source>schedulings.playlist.saturday</source>
        <translation>Sábado</translation>
    </message>
    <message>
        <source>schedulings.playlist.sunday</source>
        <translation>Domingo</translation>
    </message>
</context>
<context>
    <name>RecorderHandler</name>
    <message>
        <source>recording.timer.setting.failed.heading</source>
        <translation>Não foi possível agendar a gravação</translation>
    </message>
    <message>
        <source>recording.timer.setting.failed.no.program</source>
        <translation>Somente programas podem ser gravados.</translation>
    </message>
    <message>
        <source>recording.timer.remove.failed.heading</source>
        <translation>Não foi possível cancelar a gravação</translation>
    </message>
    <message>
        <source>recording.timer.remove.failed.recording.not.found</source>
        <translation>A gravação agendada não foi encontrada.</translation>
    </message>
    <message>
        <source>recording.remove.failed.heading</source>
        <translation>Não foi possível apagar a gravação</translation>
    </message>
    <message>
        <source>recording.remove.failed.recording.not.found</source>
        <translation>A gravação não foi encontrada.</translation>
    </message>
    <message>
        <source>recorder.error.insufficientdiskspace</source>
        <translation>Não há espaço suficiente no disco.</translation>
    </message>
    <message>
        <source>recorder.error.conflictingtimer</source>
        <translation>Outra gravação está agendada para o mesmo horário.</translation>
    </message>
    <message>
        <source>recorder.error.invalidtime</source>
        <translation>O programa já terminou.</translation>
    </message>
    <message>
        <source>recorder.error.init</source>
        <translation>O gravador não está pronto.</translation>
    </message>
</context>
</TS>
