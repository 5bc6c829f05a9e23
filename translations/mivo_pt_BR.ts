<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Versão do aplicativo Mivo:</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>Versão do software da caneta:</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>Versão do firmware da caneta:</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>Número de série da caneta:</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>Atualizar o Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>Atualizar a caneta</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>disponível</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>Abrir a pasta do log</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>Site</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Excluir</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>Título:</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>Autor:</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>Editora:</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>Versão:</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>Tamanho:</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>QGuiApplication</name>
    <message>
        <source>QT_LAYOUT_DIRECTION</source>
        <comment>Translate this string to the string &apos;LTR&apos; in left-to-right languages or to &apos;RTL&apos; in right-to-left languages (such as Hebrew and Arabic) to get proper widget layout.</comment>
        <translation>LTR</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>&amp;Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Carregando o Mivo</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>Aguarde</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>O Mivo já está em execução</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Erro interno do Mivo</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>Caneta Mivo não encontrada.
Se ela já estiver conectada, tente reconectá-la.</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>A caneta Mivo foi desconectada; reconecte-a para continuar.</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>Excluir livro</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>Excluir “%1” da caneta?</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>Excluir</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>Sincronizando</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>Servidor ocupado</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>Erro</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>Espaço insuficiente</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>Espaço livre insuficiente para copiar o livro </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>Exclua alguns livros selecionando-os e pressionando Excluir</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>Não é possível gravar o arquivo %1.</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>Não foi possível remover os arquivos do livro </translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>Tente novamente mais tarde</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>Falha na instalação da atualização</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>Falha na atualização da caneta</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>Sucesso</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>Atualização da caneta concluída</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>Reconecte a caneta e reinicie o programa assim que possível</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>Atualização da caneta disponível</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>Atualização do aplicativo disponível</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>Reiniciar</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>Sobre</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>Usado</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>Livre</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>Conectado</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>Livros</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>Idioma</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>Conexão com o servidor</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>Armazenamento da caneta</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>Não foi possível ejetar a caneta.</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>Gravando na caneta…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>Pode desconectar com segurança</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>Ejetando a caneta…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>Ejetar a caneta</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>Agora você pode desconectar a caneta.</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>%1 a baixar</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>menos de um minuto</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1 de %2 livro</numerusform>
            <numerusform>%1 de %2 livros</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>falta cerca de %1 min</numerusform>
            <numerusform>faltam cerca de %1 min</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>falta cerca de %1 h</numerusform>
            <numerusform>faltam cerca de %1 h</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>Há %1 livro na caneta.</numerusform>
            <numerusform>Há %1 livros na caneta.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>%1 usados de %2, %3 livres</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>Conexão limitada</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>Esta conexão é limitada e pode gerar custos. Baixar agora os livros pendentes?</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>Livros: %1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>Tamanho: %1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>Baixar</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>Agora não</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>Fechar</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>Disponível</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>Versão do software da caneta</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Versão do aplicativo Mivo</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>O serviço de discos do sistema não está disponível.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>O serviço de discos do sistema não reconhece a unidade da caneta.</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>O sistema não permitiu que este usuário ejetasse a caneta.</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>Outro programa ainda está usando a caneta.</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>O serviço de discos do sistema respondeu: %1</translation>
    </message>
</context>
</TS>
