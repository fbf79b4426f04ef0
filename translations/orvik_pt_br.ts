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
<context>
    <name>ProgressInfoAreaLogic</name>
    <message numerus="yes">
        <source>program.info.starts.hours%n</source>
        <translation>
            <numerusform>%n hora</numerusform>
            <numerusform>%n horas</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.minutes%n</source>
        <translation>
            <numerusform>%n minuto</numerusform>
            <numerusform>%n minutos</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>program.info.starts.days%n</source>
        <translation>
            <numerusform>%n dia</numerusform>
            <numerusform>%n dias</numerusform>
        </translation>
    </message>
    <message>
        <source>program.info.startsin</source>
        <translation>Começa em </translation>
    </message>
</context>
<context>
    <name>ViewBarButtonFactory</name>
    <message>
        <source>button.videocatalog</source>
        <translation>Vídeos</translation>
    </message>
    <message>
        <source>button.programguide</source>
        <translation>Guia</translation>
    </message>
    <message>
        <source>button.channels</source>
        <translation>Canais</translation>
    </message>
    <message>
        <source>button.volume</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>button.search</source>
        <translation>Buscar</translation>
    </message>
    <message>
        <source>button.settings</source>
        <translation>Ajustes</translation>
    </message>
    <message>
        <source>button.exit</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>button.extras</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>button.favorite.add</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>button.recommend</source>
        <translation>Recomendar</translation>
    </message>
    <message>
        <source>button.back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>button.channelsearch</source>
        <translation>Buscar canais</translation>
    </message>
    <message>
        <source>button.apply</source>
        <translation>Aplicar</translation>
    </message>
    <message>
        <source>button.windowmode</source>
        <translation>Janela</translation>
    </message>
    <message>
        <source>button.listview</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>button.descriptionview</source>
        <translation>Detalhes</translation>
    </message>
    <message>
        <source>button.selecttime</source>
        <translation>Horário</translation>
    </message>
    <message>
        <source>button.record.start</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>button.record.stop</source>
        <translation>Parar gravação</translation>
    </message>
    <message>
        <source>button.recordings</source>
        <translation>Gravações</translation>
    </message>
    <message>
        <source>button.find</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>button.close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>button.previous</source>
        <translation>Anterior</translation>
    </message>
    <message>
        <source>button.next</source>
        <translation>Próximo</translation>
    </message>
    <message>
        <source>button.matches</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>button.record.remove</source>
        <translation>Apagar</translation>
    </message>
    <message>
        <source>button.record.play</source>
        <translation>Assistir</translation>
    </message>
    <message>
        <source>button.schedulings</source>
        <translation>Agendadas</translation>
    </message>
    <message>
        <source>playercontrol.button.pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>playercontrol.button.forward</source>
        <translation>Avançar</translation>
    </message>
    <message>
        <source>playercontrol.button.backward</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>button.scheduling.remove</source>
        <translation>Cancelar gravação</translation>
    </message>
    <message>
        <source>button.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>button.cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
</TS>
