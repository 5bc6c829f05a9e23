<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="en_US">
<context>
    <name>AboutDialog</name>
    <message>
        <source>&amp;About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>&amp;Mivo App version:</source>
        <translation>Mivo 应用版本：</translation>
    </message>
    <message>
        <source>&amp;Pen Software version:</source>
        <translation>点读笔软件版本：</translation>
    </message>
    <message>
        <source>&amp;Pen Firmware version:</source>
        <translation>点读笔固件版本：</translation>
    </message>
    <message>
        <source>&amp;Pen Serial number:</source>
        <translation>点读笔序列号：</translation>
    </message>
    <message>
        <source>&amp;Update Mivo</source>
        <translation>更新 Mivo</translation>
    </message>
    <message>
        <source>&amp;Update Pen</source>
        <translation>更新点读笔</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>&amp;available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>&amp;Open the log folder</source>
        <translation>打开日志文件夹</translation>
    </message>
</context>
<context>
    <name>BookControls</name>
    <message>
        <source>&amp;Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>&amp;Website</source>
        <translation>网站</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>BookInfocard</name>
    <message>
        <source>&amp;Title:</source>
        <translation>书名：</translation>
    </message>
    <message>
        <source>&amp;Author:</source>
        <translation>作者：</translation>
    </message>
    <message>
        <source>&amp;Publisher:</source>
        <translation>出版社：</translation>
    </message>
    <message>
        <source>&amp;Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>&amp;Size:</source>
        <translation>大小：</translation>
    </message>
</context>
<context>
    <name>PopupDialog</name>
    <message>
        <source>&amp;OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>取消</translation>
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
        <translation>错误</translation>
    </message>
    <message>
        <source>&amp;Mivo is loading</source>
        <translation>Mivo 正在加载</translation>
    </message>
    <message>
        <source>&amp;Please wait</source>
        <translation>请稍候</translation>
    </message>
    <message>
        <source>&amp;Mivo is already running</source>
        <translation>Mivo 已在运行</translation>
    </message>
    <message>
        <source>&amp;Internal Mivo error</source>
        <translation>Mivo 内部错误</translation>
    </message>
    <message>
        <source>&amp;Could not find Mivo pen. 
If it is already connected, try to reconnect.</source>
        <translation>未找到 Mivo 点读笔。
如果已经连接，请尝试重新连接。</translation>
    </message>
    <message>
        <source>&amp;Mivo pen has been disconnected, reconnect it to continue.</source>
        <translation>Mivo 点读笔已断开连接，请重新连接以继续。</translation>
    </message>
</context>
<context>
    <name>TBookView</name>
    <message>
        <source>&amp;Delete book</source>
        <translation>删除图书</translation>
    </message>
    <message>
        <source>&amp;Delete “%1” from the pen?</source>
        <translation>要从点读笔中删除“%1”吗？</translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation>删除</translation>
    </message>
</context>
<context>
    <name>TConnectionWidget</name>
    <message>
        <source>&amp;Offline</source>
        <translation>离线</translation>
    </message>
    <message>
        <source>&amp;Synchronizing</source>
        <translation>正在同步</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>&amp;Server busy</source>
        <translation>服务器繁忙</translation>
    </message>
</context>
<context>
    <name>TMainWidget</name>
    <message>
        <source>&amp;Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>&amp;Not enough space</source>
        <translation>空间不足</translation>
    </message>
    <message>
        <source>&amp;Not enough free space to copy book </source>
        <translation>可用空间不足，无法复制图书 </translation>
    </message>
    <message>
        <source>&amp;Please delete some books by selecting them and pressing Delete</source>
        <translation>请选中一些图书并按“删除”将其删除</translation>
    </message>
    <message>
        <source>&amp;File %1 can not be written.</source>
        <translation>无法写入文件 %1。</translation>
    </message>
    <message>
        <source>&amp;Could not remove files for book </source>
        <translation>无法删除以下图书的文件：</translation>
    </message>
    <message>
        <source>&amp;Please try again later</source>
        <translation>请稍后重试</translation>
    </message>
    <message>
        <source>&amp;Update installation failed</source>
        <translation>更新安装失败</translation>
    </message>
    <message>
        <source>&amp;Pen update failed</source>
        <translation>点读笔更新失败</translation>
    </message>
    <message>
        <source>&amp;Success</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>&amp;Pen update complete</source>
        <translation>点读笔更新完成</translation>
    </message>
    <message>
        <source>&amp;Please reconnect the pen and restart at your earliest convenience</source>
        <translation>请重新连接点读笔，并尽快重新启动程序</translation>
    </message>
    <message>
        <source>&amp;Pen update available</source>
        <translation>有可用的点读笔更新</translation>
    </message>
    <message>
        <source>&amp;App update available</source>
        <translation>有可用的应用程序更新</translation>
    </message>
    <message>
        <source>&amp;Restart</source>
        <translation>重新启动</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>关于</translation>
    </message>
    <message>
        <source>&amp;Used</source>
        <translation>已用</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>&amp;Connected</source>
        <translation>已连接</translation>
    </message>
    <message>
        <source>&amp;Books</source>
        <translation>图书</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>语言</translation>
    </message>
    <message>
        <source>&amp;Server connection</source>
        <translation>服务器连接</translation>
    </message>
    <message>
        <source>&amp;Pen storage</source>
        <translation>点读笔存储空间</translation>
    </message>
    <message>
        <source>&amp;The pen could not be ejected.</source>
        <translation>无法弹出点读笔。</translation>
    </message>
</context>
<context>
    <name>TPenLine</name>
    <message>
        <source>&amp;Writing to the pen…</source>
        <translation>正在写入点读笔…</translation>
    </message>
    <message>
        <source>&amp;Safe to unplug</source>
        <translation>可以安全拔出</translation>
    </message>
    <message>
        <source>&amp;Ejecting the pen…</source>
        <translation>正在弹出点读笔…</translation>
    </message>
    <message>
        <source>&amp;Eject the pen</source>
        <translation>弹出点读笔</translation>
    </message>
    <message>
        <source>&amp;The pen can be unplugged now.</source>
        <translation>现在可以拔出点读笔了。</translation>
    </message>
    <message>
        <source>&amp;%1 to fetch</source>
        <translation>待下载 %1</translation>
    </message>
    <message>
        <source>&amp;less than a minute left</source>
        <translation>剩余不到 1 分钟</translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 of %2 books</source>
        <translation>
            <numerusform>%1/%2 本图书</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 min left</source>
        <translation>
            <numerusform>剩余约 %1 分钟</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;about %1 h left</source>
        <translation>
            <numerusform>剩余约 %1 小时</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>&amp;%1 books are on the pen.</source>
        <translation>
            <numerusform>点读笔上有 %1 本图书。</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>TCapacityText</name>
    <message>
        <source>&amp;%1 used of %2, %3 free</source>
        <translation>已用 %1 / 共 %2，可用 %3</translation>
    </message>
</context>
<context>
    <name>TMainDialogs</name>
    <message>
        <source>&amp;Metered connection</source>
        <translation>按流量计费的连接</translation>
    </message>
    <message>
        <source>&amp;This connection is metered and may cost money. Download the waiting books now?</source>
        <translation>此连接按流量计费，可能产生费用。现在下载等待中的书吗？</translation>
    </message>
    <message>
        <source>&amp;Books: %1</source>
        <translation>书：%1</translation>
    </message>
    <message>
        <source>&amp;Size: %1 MB</source>
        <translation>大小：%1 MB</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>&amp;Not now</source>
        <translation>以后再说</translation>
    </message>
</context>
<context>
    <name>UpdateDialog</name>
    <message>
        <source>&amp;Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>&amp;Available</source>
        <translation>可用</translation>
    </message>
    <message>
        <source>&amp;Pen SW Version</source>
        <translation>点读笔软件版本</translation>
    </message>
    <message>
        <source>&amp;Mivo App Version</source>
        <translation>Mivo 应用版本</translation>
    </message>
</context>
<context>
    <name>TPenEjector</name>
    <message>
        <source>&amp;The system's disk service is not available.</source>
        <translation>系统的磁盘服务不可用。</translation>
    </message>
    <message>
        <source>&amp;The system's disk service does not know the pen's drive.</source>
        <translation>系统的磁盘服务找不到点读笔的驱动器。</translation>
    </message>
    <message>
        <source>&amp;The system did not allow this user to eject the pen.</source>
        <translation>系统不允许此用户弹出点读笔。</translation>
    </message>
    <message>
        <source>&amp;Another program is still using the pen.</source>
        <translation>另一个程序仍在使用点读笔。</translation>
    </message>
    <message>
        <source>&amp;The system's disk service answered: %1</source>
        <translation>系统的磁盘服务回复：%1</translation>
    </message>
</context>
</TS>
