<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>BuildInfo</name>
    <message>
        <source>about.release%1%2</source>
        <translation>Orvik TV %1, compilado em %2</translation>
    </message>
</context>
<context>
    <name>CeHandler</name>
    <message>
        <source>contentengine.playlist.favorite</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>contentengine.playlist.recommended</source>
        <translation>Recomendados</translation>
    </message>
</context>
<context>
    <name>ClipItemDelegate</name>
    <message>
        <source>clip.tap.info</source>
        <translation>Toque para carregar mais vídeos</translation>
    </message>
    <message>
        <source>clip.nomore.info</source>
        <translation>Todos os vídeos foram carregados</translation>
    </message>
</context>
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
    <name>CtxButtonArea</name>
    <message>
        <source>button.record.start</source>
        <translation>Gravar</translation>
    </message>
    <message>
        <source>button.record.stop</source>
        <translation>Parar gravação</translation>
    </message>
    <message>
        <source>button.scheduling.remove</source>
        <translation>Não gravar</translation>
    </message>
    <message>
        <source>button.favorite.add</source>
        <translation>Favorito</translation>
    </message>
    <message>
        <source>button.favorite.remove</source>
        <translation>Remover favorito</translation>
    </message>
    <message>
        <source>favoritecard.title.added</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>favoritecard.text.added</source>
        <translation>Adicionado aos seus favoritos.</translation>
    </message>
    <message>
        <source>favoritecard.title.removed</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>favoritecard.text.removed</source>
        <translation>Removido dos seus favoritos.</translation>
    </message>
    <message>
        <source>favoritecard.title.error</source>
        <translation>Favoritos</translation>
    </message>
    <message>
        <source>favoritecard.heading.error</source>
        <translation>Nada selecionado</translation>
    </message>
    <message>
        <source>favoritecard.text.error</source>
        <translation>Escolha primeiro um programa ou um vídeo.</translation>
    </message>
    <message>
        <source>button.reminder.set</source>
        <translation>Lembrar</translation>
    </message>
    <message>
        <source>button.reminder.remove</source>
        <translation>Sem lembrete</translation>
    </message>
    <message>
        <source>remindercard.title.added</source>
        <translation>Lembrete marcado</translation>
    </message>
    <message>
        <source>remindercard.title.removed</source>
        <translation>Lembrete removido</translation>
    </message>
    <message>
        <source>remindercard.text.removed</source>
        <translation>Você não será lembrado deste programa.</translation>
    </message>
    <message>
        <source>remindercard.title.error</source>
        <translation>Sem lembrete</translation>
    </message>
    <message>
        <source>remindercard.text.error</source>
        <translation>Este programa começa cedo demais para um lembrete.</translation>
    </message>
</context>
<context>
    <name>CtxClipInfoArea</name>
    <message numerus="yes">
        <source>clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n visualização</numerusform>
            <numerusform>%n visualizações</numerusform>
        </translation>
    </message>
    <message>
        <source>clip.info.duration%1</source>
        <translation>Duração: %1</translation>
    </message>
</context>
<context>
    <name>CtxDescriptionArea</name>
    <message>
        <source>description.info.notavailable</source>
        <translation>Nenhuma descrição disponível</translation>
    </message>
</context>
<context>
    <name>CtxMainCardControl</name>
    <message>
        <source>recording.timer.setting.failed.heading</source>
        <translation>Gravação não agendada</translation>
    </message>
    <message>
        <source>recording.timer.setting.failed.no.program</source>
        <translation>Nenhum programa foi selecionado para gravar.</translation>
    </message>
    <message>
        <source>feature.info.title.notavailable</source>
        <translation>Indisponível</translation>
    </message>
    <message>
        <source>feature.info.heading.notavailable</source>
        <translation>Recomendar não está disponível</translation>
    </message>
    <message>
        <source>feature.info.text.notavailable</source>
        <translation>Nenhuma rede social está configurada neste computador.</translation>
    </message>
</context>
<context>
    <name>CtxNameAreaWidget</name>
    <message>
        <source>channel.info.name.notavailable</source>
        <translation>Canal sem nome</translation>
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
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>CtxProgramInfoArea</name>
    <message>
        <source>program.info.name.notavailable</source>
        <translation>Informação do programa indisponível</translation>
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
        <translation>Terminou</translation>
    </message>
</context>
<context>
    <name>CtxRecommendationBottomArea</name>
    <message>
        <source>error.info.nosignal</source>
        <translation>Sem sinal</translation>
    </message>
    <message numerus="yes">
        <source>recommendation.info.count%n</source>
        <translation>
            <numerusform>%n recomendação</numerusform>
            <numerusform>%n recomendações</numerusform>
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
        <translation>Voltar</translation>
    </message>
    <message>
        <source>recommend.info.via</source>
        <translation>Recomendar via</translation>
    </message>
    <message>
        <source>recommend.info.recommenders</source>
        <translation>Recomendado por</translation>
    </message>
    <message>
        <source>recommendation.info.clicktologin</source>
        <translation>Clique para entrar</translation>
    </message>
    <message>
        <source>recommendation.info.errortwitter</source>
        <translation>Twitter
Não configurado</translation>
    </message>
    <message>
        <source>recommendation.info.errorfacebook</source>
        <translation>Facebook
Não configurado</translation>
    </message>
    <message>
        <source>recommendation.info.errorlinkedin</source>
        <translation>LinkedIn
Não configurado</translation>
    </message>
</context>
<context>
    <name>CtxRecommendationCardCtrl</name>
    <message>
        <source>recommend.info.needsaccess%1</source>
        <translation>%1 precisa de acesso à sua conta</translation>
    </message>
    <message>
        <source>recommend.info.pinentry</source>
        <translation>Digite o código de verificação mostrado no navegador:</translation>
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
        <translation>Voltar</translation>
    </message>
</context>
<context>
    <name>CtxWifiReceiverCard</name>
    <message>
        <source>button.cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>button.select</source>
        <translation>Selecionar</translation>
    </message>
    <message>
        <source>receiver.found</source>
        <translation>Receptor encontrado</translation>
    </message>
    <message>
        <source>receivers.found</source>
        <translation>Receptores encontrados</translation>
    </message>
</context>
<context>
    <name>ESGProgramItemDelegate</name>
    <message>
        <source>parentalcontrol.info.title</source>
        <translation>Bloqueado pelo controle dos pais</translation>
    </message>
</context>
<context>
    <name>ESGView</name>
    <message>
        <source>programguide.title</source>
        <translation>Guia de programação</translation>
    </message>
    <message>
        <source>find.title</source>
        <translation>Localizar</translation>
    </message>
    <message>
        <source>button.matches</source>
        <translation>Resultados</translation>
    </message>
    <message>
        <source>button.listview</source>
        <translation>Lista</translation>
    </message>
    <message>
        <source>button.descriptionview</source>
        <translation>Detalhes</translation>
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
    <name>ExtrClipInfoWidget</name>
    <message>
        <source>extras.clip.info.duration%1</source>
        <translation>Duração: %1</translation>
    </message>
    <message numerus="yes">
        <source>extras.clip.info.viewcount%n</source>
        <translation>
            <numerusform>%n visualização</numerusform>
            <numerusform>%n visualizações</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ExtrMediaInfoWidget</name>
    <message>
        <source>extras.info.nodata</source>
        <translation>Não há mais informações sobre este item.</translation>
    </message>
</context>
<context>
    <name>ExtrasView</name>
    <message>
        <source>button.close</source>
        <translation>Fechar</translation>
    </message>
</context>
<context>
    <name>ExtrasViewControl</name>
    <message>
        <source>extras.tab.programinfo</source>
        <translation>Programa</translation>
    </message>
    <message>
        <source>extras.tab.clipinfo</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>extras.tab.relatedvideos</source>
        <translation>Vídeos relacionados</translation>
    </message>
</context>
<context>
    <name>InstructionView</name>
    <message>
        <source>intro.button.about.instructions.back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>intro.button.about.instructions.continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>intro.title.instructions</source>
        <translation>Primeiros passos</translation>
    </message>
</context>
<context>
    <name>IntroEula</name>
    <message>
        <source>intro.button.eula.accept</source>
        <translation>Aceitar</translation>
    </message>
    <message>
        <source>intro.button.eula.reject</source>
        <translation>Recusar</translation>
    </message>
    <message>
        <source>intro.title.eula</source>
        <translation>Termos de uso</translation>
    </message>
</context>
<context>
    <name>LocationNames</name>
    <message>
        <source>Full Scan</source>
        <translation>Busca completa</translation>
    </message>
    <message>
        <source>Sample multiplexes</source>
        <translation>Multiplexes de exemplo</translation>
    </message>
</context>
<context>
    <name>LocationView</name>
    <message>
        <source>intro.button.about.instructions.continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>intro.location.line1</source>
        <translation>Escolha a sua localização.</translation>
    </message>
    <message>
        <source>intro.location.line2</source>
        <translation>A busca procura os canais transmitidos nela; Busca completa procura em todos os canais da faixa.</translation>
    </message>
    <message>
        <source>intro.title.location</source>
        <translation>Localização</translation>
    </message>
    <message>
        <source>receiver.searching.info</source>
        <translation>Procurando o receptor de TV. Verifique se ele está conectado.</translation>
    </message>
</context>
<context>
    <name>MMGView</name>
    <message>
        <source>videocatalog.title</source>
        <translation>Catálogo de vídeos</translation>
    </message>
    <message>
        <source>videocatalog.viewmode.description</source>
        <translation>Descrição</translation>
    </message>
    <message>
        <source>videocatalog.viewmode.preview</source>
        <translation>Prévia</translation>
    </message>
    <message>
        <source>videocatalog.viewmode.list</source>
        <translation>Lista</translation>
    </message>
</context>
<context>
    <name>MaintenanceViewControl</name>
    <message>
        <source>button.stop</source>
        <translation>Parar</translation>
    </message>
    <message>
        <source>channelsearch.canceled.text</source>
        <translation>A busca de canais foi cancelada.</translation>
    </message>
    <message>
        <source>channelsearch.complete</source>
        <translation>Busca concluída</translation>
    </message>
    <message>
        <source>channelsearch.failed</source>
        <translation>A busca falhou</translation>
    </message>
    <message>
        <source>channelsearch.failed.info</source>
        <translation>Nenhum canal foi encontrado. Verifique a antena e a localização e busque novamente nas configurações.</translation>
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
            <numerusform>%n canal encontrado.</numerusform>
            <numerusform>%n canais encontrados.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.progress%n</source>
        <translation>
            <numerusform>Buscando canais: %n%</numerusform>
            <numerusform>Buscando canais: %n%</numerusform>
        </translation>
    </message>
    <message>
        <source>channelsearch.searching.heading</source>
        <translation>Buscando</translation>
    </message>
    <message>
        <source>channelsearch.searching.text</source>
        <translation>Sintonizando as primeiras frequências...</translation>
    </message>
    <message>
        <source>channelsearch.starting.info</source>
        <translation>A busca de canais está começando.</translation>
    </message>
    <message>
        <source>channelsearch.starting.title</source>
        <translation>Busca de canais</translation>
    </message>
    <message>
        <source>channelsearch.stopped.header</source>
        <translation>Busca de canais</translation>
    </message>
    <message>
        <source>channelsearch.stopped.text</source>
        <translation>A busca de canais foi interrompida.</translation>
    </message>
    <message>
        <source>channelsearch.stopped.title</source>
        <translation>Busca interrompida</translation>
    </message>
    <message>
        <source>channelsearch.title</source>
        <translation>Busca de canais</translation>
    </message>
    <message>
        <source>intro.instructions.page1.text</source>
        <translation>Conecte o receptor de TV a uma porta USB livre do computador. O programa o encontra sozinho.</translation>
    </message>
    <message>
        <source>intro.instructions.page1.title</source>
        <translation>Conecte o receptor</translation>
    </message>
    <message>
        <source>intro.instructions.page2.text</source>
        <translation>Conecte a antena ao receptor. Antenas externas dão a melhor imagem; coloque uma antena interna perto de uma janela.</translation>
    </message>
    <message>
        <source>intro.instructions.page2.title</source>
        <translation>Conecte a antena</translation>
    </message>
    <message>
        <source>intro.instructions.page3.text</source>
        <translation>Escolha sua localização na próxima página. A busca encontra então os canais transmitidos nela; isso leva alguns minutos.</translation>
    </message>
    <message>
        <source>intro.instructions.page3.title</source>
        <translation>Encontre seus canais</translation>
    </message>
    <message>
        <source>intro.instructions.page4.text</source>
        <translation>Quando a busca termina, o primeiro canal começa. A barra de canais mostra o que passa agora e a seguir.</translation>
    </message>
    <message>
        <source>intro.instructions.page4.title</source>
        <translation>Assista TV</translation>
    </message>
    <message>
        <source>intro.instructions.page5.text</source>
        <translation>Page Up e Page Down trocam de canal; digite o número do canal para ir direto a ele. A seta para cima mostra a barra de canais, a seta para baixo a barra de menus com o guia, as gravações e as configurações, Enter ou X o cartão do programa, onde C, V, B e N acionam os seus botões. E abre o guia (nele, C escolhe dia e horário, V troca a exibição, B busca e N assiste), S as configurações. Espaço pausa a TV ao vivo, + e - ajustam o volume, M tira o som, F ocupa a tela inteira. Backspace volta; Esc fecha o programa.</translation>
    </message>
    <message>
        <source>intro.instructions.page5.title</source>
        <translation>Teclado e controle remoto</translation>
    </message>
    <message>
        <source>receiver.searching.failed</source>
        <translation>Nenhum receptor de TV foi encontrado. Conecte o receptor e aguarde um momento.</translation>
    </message>
    <message>
        <source>receiver.searching.info</source>
        <translation>Procurando o receptor de TV. Verifique se ele está conectado.</translation>
    </message>
    <message>
        <source>receiver.searching.subtitle</source>
        <translation>Aguarde</translation>
    </message>
    <message>
        <source>receiver.searching.title</source>
        <translation>Procurando o receptor</translation>
    </message>
    <message>
        <source>receiver.unplugged.info</source>
        <translation>O receptor de TV foi desconectado. Conecte-o novamente para continuar assistindo.</translation>
    </message>
    <message>
        <source>receiver.unplugged.subtitle</source>
        <translation>Sem receptor</translation>
    </message>
    <message>
        <source>receiver.unplugged.title</source>
        <translation>Receptor desconectado</translation>
    </message>
    <message>
        <source>recorder.error.internal</source>
        <translation>O receptor de TV parou de funcionar. Conecte-o novamente ou reinicie o programa.</translation>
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
    <name>PlaybackViewControl</name>
    <message>
        <source>videocatalog.noclip.header</source>
        <translation>Vídeo</translation>
    </message>
    <message>
        <source>videocatalog.noclip.title</source>
        <translation>Nenhum vídeo escolhido</translation>
    </message>
    <message>
        <source>videocatalog.noclip.text</source>
        <translation>Busque no catálogo ou abra uma gravação para assistir aqui.</translation>
    </message>
    <message>
        <source>playback.mode.title</source>
        <translation>Vídeo</translation>
    </message>
</context>
<context>
    <name>PlayerControlBar</name>
    <message>
        <source>Pause</source>
        <translation>Pausar</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Reproduzir</translation>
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
        <translation>Começa em </translation>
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
        <translation>Termina em %1</translation>
    </message>
</context>
<context>
    <name>RadioScreen</name>
    <message>
        <source>radio.service</source>
        <translation>Rádio</translation>
    </message>
</context>
<context>
    <name>RecView</name>
    <message>
        <source>recordings.title</source>
        <translation>Gravações</translation>
    </message>
    <message>
        <source>schedulings.title</source>
        <translation>Gravações agendadas</translation>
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
        <source>recordings.empty</source>
        <translation>Nenhuma gravação ainda. Grave um programa pelo cartão na TV ao vivo ou no guia.</translation>
    </message>
    <message>
        <source>schedulings.empty</source>
        <translation>Nenhuma gravação agendada.</translation>
    </message>
</context>
<context>
    <name>RecViewHeaderSection</name>
    <message>
        <source>recordings.playlist.today</source>
        <translation>Hoje</translation>
    </message>
    <message>
        <source>recordings.playlist.tomorrow</source>
        <translation>Amanhã</translation>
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
    <message>
        <source>schedulings.playlist.all</source>
        <translation>Todas as gravações agendadas</translation>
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
        <source>recordings.playlist.older</source>
        <translation>Mais antigas</translation>
    </message>
    <message>
        <source>recordings.playlist.all</source>
        <translation>Todas as gravações</translation>
    </message>
</context>
<context>
    <name>RecViewItemDelegate</name>
    <message>
        <source>parentalcontrol.info.title</source>
        <translation>Bloqueado pelo controle dos pais</translation>
    </message>
</context>
<context>
    <name>ReceiverWidget</name>
    <message>
        <source>settings.receivers</source>
        <translation>Receptores</translation>
    </message>
    <message>
        <source>settings.receivers.discovered</source>
        <translation>Receptores encontrados</translation>
    </message>
    <message>
        <source>settings.receiver.selected</source>
        <translation>Receptor atual:</translation>
    </message>
    <message>
        <source>settings.receiver.refresh</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>settings.receiver.select</source>
        <translation>Selecionar</translation>
    </message>
    <message>
        <source>settings.receiver.reset</source>
        <translation>Redefinir</translation>
    </message>
    <message>
        <source>settings.receiver.selecting</source>
        <translation>Selecionando %1…</translation>
    </message>
    <message>
        <source>settings.receiver.select.success.please.restart.orvik</source>
        <translation>Receptor selecionado. Reinicie o Orvik TV para usá-lo.</translation>
    </message>
    <message>
        <source>settings.receiver.select.success</source>
        <translation>Receptor selecionado.</translation>
    </message>
    <message>
        <source>settings.receiver.select.failure</source>
        <translation>Não foi possível selecionar o receptor.</translation>
    </message>
    <message>
        <source>settings.receiver.reset.success.please.restart.orvik</source>
        <translation>Receptores redefinidos. Reinicie o Orvik TV.</translation>
    </message>
    <message>
        <source>settings.receiver.reset.failure</source>
        <translation>Não foi possível redefinir os receptores.</translation>
    </message>
    <message>
        <source>Ip:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Porta:</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Aplicar</translation>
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
    <message>
        <source>recorder.error.internal</source>
        <translation>O gravador não conseguiu fazer isso.</translation>
    </message>
    <message>
        <source>recorder.error.recording</source>
        <translation>A gravação falhou.</translation>
    </message>
</context>
<context>
    <name>ReminderNotice</name>
    <message>
        <source>reminder.title</source>
        <translation>Lembrete</translation>
    </message>
    <message>
        <source>reminder.starts%1</source>
        <translation>%1 começa em breve.</translation>
    </message>
    <message>
        <source>reminder.starts.on%1%2</source>
        <translation>%1 começa em breve no canal %2.</translation>
    </message>
    <message>
        <source>reminder.starts.at%1%2%3</source>
        <translation>%1 começa às %2 no canal %3.</translation>
    </message>
    <message>
        <source>remindercard.text.added</source>
        <translation>Você será lembrado antes do início.</translation>
    </message>
    <message>
        <source>remindercard.text.added%1%2</source>
        <translation>Você será lembrado às %1, %2 minutos antes do início.</translation>
    </message>
</context>
<context>
    <name>RecordingIndicator</name>
    <message>
        <source>recording.indicator</source>
        <translation>Gravando</translation>
    </message>
</context>
<context>
    <name>ScmRecommenderListWidget</name>
    <message>
        <source>recommend.info.recommenders</source>
        <translation>Recomendado por</translation>
    </message>
</context>
<context>
    <name>SearchView</name>
    <message>
        <source>search.title</source>
        <translation>Busca</translation>
    </message>
</context>
<context>
    <name>SettingsAboutPage</name>
    <message>
        <source>intro.button.about.instructions.back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>intro.button.about.instructions.continue</source>
        <translation>Continuar</translation>
    </message>
    <message>
        <source>intro.title.about</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>intro.about.releasenotes</source>
        <translation>1. Notas da versão</translation>
    </message>
</context>
<context>
    <name>SettingsListWidget</name>
    <message>
        <source>settings.info.selected</source>
        <translation>Selecionado:</translation>
    </message>
    <message>
        <source>settings.language.visual.hearing.impaired</source>
        <translation>Deficiência visual ou auditiva</translation>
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
        <translation>Controle dos pais ativo</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.age.text</source>
        <translation>Bloquear a partir da idade</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.newpin.text</source>
        <translation>Novo PIN</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.repeatpin.text</source>
        <translation>Repita o novo PIN</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.changepin.button</source>
        <translation>Alterar PIN</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.changed</source>
        <translation>PIN alterado. Digite o novo PIN para desbloquear.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.failed</source>
        <translation>Não foi possível alterar o PIN.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.invalid</source>
        <translation>O novo PIN deve ter quatro dígitos.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.mismatch</source>
        <translation>Os dois novos PINs são diferentes.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.wrong</source>
        <translation>PIN incorreto. Tente de novo.</translation>
    </message>
    <message>
        <source>settings.parentalcontrolwidget.pin.first</source>
        <translation>PIN inicial: 0000</translation>
    </message>
</context>
<context>
    <name>SettingsScanConfigurationWidget</name>
    <message>
        <source>button.channelsearch</source>
        <translation>Buscar canais</translation>
    </message>
    <message>
        <source>settings.info.selected</source>
        <translation>Selecionado:</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>settings.title</source>
        <translation>Configurações</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>settings.tab.update</source>
        <translation>Atualização</translation>
    </message>
    <message>
        <source>settings.tab.receiver</source>
        <translation>Receptor</translation>
    </message>
    <message>
        <source>settings.tab.wifireceiver</source>
        <translation>Receptor Wi-Fi</translation>
    </message>
</context>
<context>
    <name>SocialMediaPluginHandler</name>
    <message>
        <source>recommend.info.needsaccess%1</source>
        <translation>É preciso acesso à sua conta%1</translation>
    </message>
    <message>
        <source>recommend.info.pinentry</source>
        <translation>Digite o código de verificação mostrado no navegador:</translation>
    </message>
    <message>
        <source>recommend.pluginnotinitialized</source>
        <translation>A rede não está disponível</translation>
    </message>
    <message>
        <source>recommend.contentempty</source>
        <translation>Nada para recomendar</translation>
    </message>
    <message>
        <source>recommend.hasbeenrecommended</source>
        <translation>foi recomendado</translation>
    </message>
    <message>
        <source>recommend.failed</source>
        <translation>A recomendação falhou</translation>
    </message>
</context>
<context>
    <name>StreamingPluginHandler</name>
    <message>
        <source>contentengine.playlist.lastsearch</source>
        <translation>Última busca</translation>
    </message>
    <message>
        <source>extras.tab.relatedvideos</source>
        <translation>Vídeos relacionados</translation>
    </message>
</context>
<context>
    <name>TimeSelectorView</name>
    <message>
        <source>timeselector.select</source>
        <translation>Ir para um dia e horário</translation>
    </message>
    <message>
        <source>timeselector.day</source>
        <translation>Dia</translation>
    </message>
    <message>
        <source>timeselector.time</source>
        <translation>Horário</translation>
    </message>
    <message>
        <source>timeselector.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>timeselector.cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>timeselector.currenttime</source>
        <translation>Agora</translation>
    </message>
</context>
<context>
    <name>TimeTexts</name>
    <message>
        <source>date.format.numericday</source>
        <translation>dd/MM</translation>
    </message>
    <message>
        <source>date.format.shortday</source>
        <translation>ddd d</translation>
    </message>
    <message>
        <source>date.format.longday</source>
        <translation>dddd, d &apos;de&apos; MMMM</translation>
    </message>
    <message>
        <source>date.format.longdate</source>
        <translation>d &apos;de&apos; MMMM &apos;de&apos; yyyy</translation>
    </message>
</context>
<context>
    <name>ToastCtrl</name>
    <message>
        <source> from channel %1</source>
        <translation> no canal %1</translation>
    </message>
    <message>
        <source> recommends </source>
        <translation> recomenda </translation>
    </message>
    <message>
        <source>Clip %1</source>
        <translation>Vídeo %1</translation>
    </message>
    <message>
        <source>Recommendation %1/%2</source>
        <translation>Recomendação %1/%2</translation>
    </message>
</context>
<context>
    <name>TvViewControl</name>
    <message>
        <source>recording.starting.title</source>
        <translation>Gravação começando</translation>
    </message>
    <message>
        <source>recording.starting.description</source>
        <translation>A gravação vai começar.</translation>
    </message>
    <message>
        <source>recording.started.title</source>
        <translation>Gravando</translation>
    </message>
    <message>
        <source>recording.started.description</source>
        <translation>A gravação começou.</translation>
    </message>
    <message>
        <source>recording.finished.title</source>
        <translation>Gravação concluída</translation>
    </message>
    <message>
        <source>recording.finished.description</source>
        <translation>A gravação está nas suas gravações.</translation>
    </message>
    <message>
        <source>scheduling.removed.title</source>
        <translation>Gravação cancelada</translation>
    </message>
    <message>
        <source>scheduling.removed.description</source>
        <translation>A gravação agendada foi removida.</translation>
    </message>
    <message>
        <source>receiver.unplugged.title</source>
        <translation>Receptor desconectado</translation>
    </message>
    <message>
        <source>receiver.unplugged.subtitle</source>
        <translation>Sem receptor</translation>
    </message>
    <message>
        <source>receiver.unplugged.info</source>
        <translation>O receptor de TV foi desconectado. Conecte-o novamente para continuar assistindo.</translation>
    </message>
    <message>
        <source>recorder.error.internal</source>
        <translation>O receptor de TV parou de funcionar. Conecte-o novamente ou reinicie o programa.</translation>
    </message>
    <message>
        <source>parentalcontrol.info.heading</source>
        <translation>Bloqueado pelo controle dos pais</translation>
    </message>
    <message>
        <source>parentalcontrol.info.text</source>
        <translation>Este programa está acima da idade limite definida nas configurações.</translation>
    </message>
    <message>
        <source>lowsignal.info.title</source>
        <translation>Sinal fraco</translation>
    </message>
    <message>
        <source>lowsignal.info.heading</source>
        <translation>A imagem pode falhar</translation>
    </message>
    <message>
        <source>lowsignal.info.text</source>
        <translation>Mova a antena ou o receptor para melhorar o sinal.</translation>
    </message>
    <message>
        <source>nosignal.info.title</source>
        <translation>Sem sinal</translation>
    </message>
    <message>
        <source>nosignal.info.heading</source>
        <translation>Nada chega neste canal</translation>
    </message>
    <message>
        <source>nosignal.info.text</source>
        <translation>Verifique se a antena está ligada e o local escolhido nas configurações.</translation>
    </message>
    <message>
        <source>batterylevel.info.title</source>
        <translation>Bateria fraca</translation>
    </message>
    <message>
        <source>batterylevel.info.heading</source>
        <translation>Bateria do receptor</translation>
    </message>
    <message>
        <source>batterylevel.info.text%1</source>
        <translation>A bateria do receptor está em %1 %. Carregue-a logo.</translation>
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
        <translation>Há gravações em andamento</translation>
    </message>
    <message>
        <source>messagecard.confirm.following.recordings.stop</source>
        <translation>Sair interrompe estas gravações:</translation>
    </message>
    <message>
        <source>update.installer.notverified</source>
        <translation>A atualização não foi instalada</translation>
    </message>
    <message>
        <source>update.installer.folderopened</source>
        <translation>A pasta dela será aberta para você conferir.</translation>
    </message>
</context>
<context>
    <name>UIOption</name>
    <message>
        <source>settings.option.id.ui.language</source>
        <translation>Idioma da interface</translation>
    </message>
    <message>
        <source>settings.option.id.description.language</source>
        <translation>O idioma dos menus e textos</translation>
    </message>
    <message>
        <source>settings.option.id.compositing.enabled</source>
        <translation>Sobreposições animadas</translation>
    </message>
    <message>
        <source>settings.option.description.compositing.enabled</source>
        <translation>Os menus são desenhados sobre o vídeo com animações</translation>
    </message>
    <message>
        <source>settings.option.id.hide.radio</source>
        <translation>Ocultar canais de rádio</translation>
    </message>
    <message>
        <source>settings.option.description.hide.radio</source>
        <translation>Os canais de rádio ficam fora da lista de canais</translation>
    </message>
    <message>
        <source>settings.option.id.hide.protected</source>
        <translation>Ocultar canais bloqueados</translation>
    </message>
    <message>
        <source>settings.option.description.hide.protected</source>
        <translation>Os canais bloqueados pelo controle dos pais ficam fora da lista de canais</translation>
    </message>
    <message>
        <source>settings.option.id.enable.subtitles</source>
        <translation>Legendas</translation>
    </message>
    <message>
        <source>settings.option.description.enable.subtitles</source>
        <translation>As legendas aparecem quando a transmissão as traz</translation>
    </message>
    <message>
        <source>settings.option.id.esg.language</source>
        <translation>Idioma do guia de programação</translation>
    </message>
    <message>
        <source>settings.option.description.esg.language</source>
        <translation>O idioma dos títulos e das descrições dos programas</translation>
    </message>
    <message>
        <source>settings.option.id.audio.language</source>
        <translation>Idioma do áudio</translation>
    </message>
    <message>
        <source>settings.option.description.audio.language</source>
        <translation>O idioma preferido do som</translation>
    </message>
    <message>
        <source>settings.option.id.subtitle.language</source>
        <translation>Idioma das legendas</translation>
    </message>
    <message>
        <source>settings.option.description.subtitle.language</source>
        <translation>O idioma preferido das legendas</translation>
    </message>
    <message>
        <source>settings.option.id.location</source>
        <translation>Localização</translation>
    </message>
    <message>
        <source>settings.option.description.location</source>
        <translation>Onde você está: a busca de canais procura os canais deste lugar</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.id</source>
        <translation>Controle dos pais</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.description</source>
        <translation>Bloqueia programas com classificação acima de uma idade</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.enabled.id</source>
        <translation>Controle dos pais ligado</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.enabled.description</source>
        <translation>Programas com classificação acima da idade limite ficam bloqueados</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.age.id</source>
        <translation>Idade limite</translation>
    </message>
    <message>
        <source>contentengine.option.parentalcontrol.age.description</source>
        <translation>Programas classificados para idades acima desta ficam bloqueados</translation>
    </message>
</context>
<context>
    <name>UIOptionList</name>
    <message>
        <source>settings.category.general.title</source>
        <translation>Geral</translation>
    </message>
    <message>
        <source>settings.category.language.title</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>settings.category.television.title</source>
        <translation>Televisão</translation>
    </message>
</context>
<context>
    <name>UpdatePackageVerifier</name>
    <message>
        <source>update.verify.noauthenticatedconnection</source>
        <translation>O servidor de atualizações não é acessado por uma conexão segura.</translation>
    </message>
    <message>
        <source>update.verify.nopackage</source>
        <translation>A descrição da atualização não indica nenhum pacote.</translation>
    </message>
    <message>
        <source>update.verify.otherversion</source>
        <translation>A descrição da atualização agora indica outra versão.</translation>
    </message>
    <message>
        <source>update.verify.notsigned</source>
        <translation>A descrição da atualização não traz a assinatura válida do editor.</translation>
    </message>
    <message>
        <source>update.verify.nodigest</source>
        <translation>A descrição da atualização não traz a soma de verificação do pacote.</translation>
    </message>
    <message>
        <source>update.verify.unreadable</source>
        <translation>O pacote não pode ser lido.</translation>
    </message>
    <message>
        <source>update.verify.digestdiffers</source>
        <translation>O pacote difere do indicado na descrição da atualização.</translation>
    </message>
    <message>
        <source>update.verify.notdownloaded</source>
        <translation>Não é o pacote baixado pela verificação de atualizações.</translation>
    </message>
    <message>
        <source>update.verify.notverified</source>
        <translation>O pacote não pôde ser conferido com a descrição da atualização.</translation>
    </message>
    <message>
        <source>update.verify.changed</source>
        <translation>O pacote mudou depois de conferido.</translation>
    </message>
    <message>
        <source>update.verify.fetchfailed</source>
        <translation>Não foi possível obter a descrição da atualização para conferir o pacote.</translation>
    </message>
</context>
<context>
    <name>UpdatePageWidget</name>
    <message>
        <source>update.action.check</source>
        <translation>Procurar atualizações</translation>
    </message>
    <message>
        <source>update.action.download</source>
        <translation>Baixar</translation>
    </message>
    <message>
        <source>update.action.cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>update.action.install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>update.info.title</source>
        <translation>Veja se há uma versão mais nova do Orvik TV.</translation>
    </message>
    <message>
        <source>update.info.checking</source>
        <translation>Procurando atualizações…</translation>
    </message>
    <message>
        <source>update.info.available</source>
        <translation>Uma nova versão está disponível.</translation>
    </message>
    <message>
        <source>update.info.notavailable</source>
        <translation>Você já tem a versão mais recente.</translation>
    </message>
    <message>
        <source>update.info.failure</source>
        <translation>A busca por atualizações falhou.</translation>
    </message>
    <message>
        <source>update.info.downloadcancelled</source>
        <translation>O download foi cancelado.</translation>
    </message>
    <message>
        <source>update.info.downloading</source>
        <translation>Baixando</translation>
    </message>
    <message>
        <source>update.info.cancelling</source>
        <translation>Cancelando…</translation>
    </message>
    <message>
        <source>update.info.downloadfailure</source>
        <translation>O download falhou.</translation>
    </message>
    <message>
        <source>update.info.updateok</source>
        <translation>A atualização está pronta para instalar.</translation>
    </message>
    <message>
        <source>update.info.noserver</source>
        <translation>Nenhum servidor de atualizações foi definido: esta cópia não procura atualizações.</translation>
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
        <translation>Configurações</translation>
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
        <translation>Retroceder</translation>
    </message>
    <message>
        <source>button.scheduling.remove</source>
        <translation>Não gravar</translation>
    </message>
    <message>
        <source>button.ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>button.cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>button.reminder.set</source>
        <translation>Lembrar</translation>
    </message>
</context>
<context>
    <name>WifiReceiverWidget</name>
    <message>
        <source>settings.receiver.discovered</source>
        <translation>Redes encontradas</translation>
    </message>
    <message>
        <source>settings.receiver.known</source>
        <translation>Redes conhecidas</translation>
    </message>
    <message>
        <source>settings.receiver.selected</source>
        <translation>Receptor</translation>
    </message>
    <message>
        <source>settings.receiver.submit</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>settings.receiver.remove</source>
        <translation>Remover</translation>
    </message>
    <message>
        <source>settings.receiver.clear</source>
        <translation>Limpar</translation>
    </message>
    <message>
        <source>settings.receiver.password</source>
        <translation>Senha da rede: %1</translation>
    </message>
    <message>
        <source>settings.receiver.connecting</source>
        <translation>Conectando o receptor a %1…</translation>
    </message>
    <message>
        <source>settings.receiver.please.connect</source>
        <translation>O receptor entra na rede %1: conecte este computador à %1 também.</translation>
    </message>
    <message>
        <source>settings.receiver.join.failure</source>
        <translation>O receptor não conseguiu entrar na rede %1. Confira a senha e tente de novo.</translation>
    </message>
    <message>
        <source>settings.receiver.infra.success</source>
        <translation>O endereço do receptor foi definido.</translation>
    </message>
    <message>
        <source>settings.receiver.infra.failure</source>
        <translation>Não foi possível definir o endereço do receptor.</translation>
    </message>
</context>
<context>
    <name>VideoViewControl</name>
    <message>
        <source>channelsearch.complete</source>
        <translation>Busca concluída</translation>
    </message>
    <message>
        <source>channelsearch.complete.card.title</source>
        <translation>Busca de canais</translation>
    </message>
    <message>
        <source>channelsearch.failed.info</source>
        <translation>Nenhum canal foi encontrado. Verifique a antena e a localização e busque novamente.</translation>
    </message>
    <message numerus="yes">
        <source>channelsearch.foundchannels%n</source>
        <translation>
            <numerusform>Encontrado %n canal</numerusform>
            <numerusform>Encontrados %n canais</numerusform>
        </translation>
    </message>
    <message>
        <source>update.action.download</source>
        <translation>Baixar</translation>
    </message>
    <message>
        <source>update.action.install</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>update.available</source>
        <translation>Atualização disponível</translation>
    </message>
    <message>
        <source>update.error</source>
        <translation>Falha na atualização</translation>
    </message>
    <message>
        <source>update.info.available</source>
        <translation>Uma nova versão está disponível.</translation>
    </message>
    <message>
        <source>update.info.downloadfailure</source>
        <translation>O download falhou.</translation>
    </message>
    <message>
        <source>update.info.updateok</source>
        <translation>A atualização está pronta para instalar.</translation>
    </message>
    <message>
        <source>update.ready</source>
        <translation>Atualização pronta</translation>
    </message>
    <message>
        <source>update.title</source>
        <translation>Atualização do programa</translation>
    </message>
    <message>
        <source>windowmode.title</source>
        <translation>Modo janela</translation>
    </message>
    <message>
        <source>windowmode.fullscreen.hint</source>
        <translation>Pressione F para voltar à tela cheia.</translation>
    </message>
</context>
</TS>
