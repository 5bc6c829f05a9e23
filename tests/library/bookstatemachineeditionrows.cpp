// Rows of the book state machine table (format in bookstatemachinetest.h): a new edition,
// copies, the cache file, freed space, retries and deletion.
#include "bookstatemachinetest.h"

#include <QtTest>

// Appends rows that each give a starting state, one event, the expected outputs in order and the
// state afterwards. D, T, C and S stand for the description, thumbnail, container and script, as
// the log lines show. #n is the request count and @n the mark of the newest request or check,
// which an answer must carry as gN to be taken.
void addEditionRows()
{
    // All four files are ready on the pen, with cached MD5s for every file but the description.
    const QString readyOnPen =
        QStringLiteral("desc D=Ready D.pen T=Ready T.pen T.cached=T1 C=Ready C.pen C.cached=C1 S=Ready "
                       "S.pen S.cached=S1 ");
    // Edition 2 is being fetched beside edition 1 on the pen (thumbnail shared, container and
    // script new).
    const QString fetching = readyOnPen + QStringLiteral("cacheonpen=C1,T1,S1 ready edition ");

    // ---- a new edition ----
    QTest::newRow("new edition: the pen's kept, changed files fetched, shared file kept")
        << readyOnPen + "D.gen=50 D.count=1 ready"
        << "answer BookVersion Success g50 body=ed2"
        << QStringList{"log Wrong book version, server 2 local 1",
                       "title Seven II",
                       "log Fetching new edition 2, the edition on the pen stays until it is verified",
                       "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C2",
                       "log Sending network request for Script",
                       "BookScript p1 g102 00007_en.script want=S2",
                       "updated",
                       "updated"}
        << "D=CheckingDownloadedMD5#1/held T=Ready C=Requested#1@101 S=Requested#1@102 kept=1";
    // The container download matches C2, but the script is still requested, so the edition is
    // incomplete. The file is therefore held instead of copied, and the cache stays C1,T1,S1.
    QTest::newRow("new edition: verified file held")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=1 "
                      "S=Requested S.count=1"
        << "md5 C C2 g50"
        << QStringList{"log MD5 verified, held until the new edition is complete Container", "updated",
                       "updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CheckingDownloadedMD5#1/held S=Requested#1 kept=1 "
           "cache=C1,T1,S1";
    // The script's match completes the edition. The cache file is rewritten with the container and
    // script as - and the shared thumbnail kept as T1. That write's mark 101 becomes cachewait, so
    // no held file reaches the pen before the cache file forgets the old ones.
    QTest::newRow("new edition: last file verified, the cache file forgets the held files first")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.held C.dl C.calc=C2 "
                      "C.gen=49 S=CheckingDownloadedMD5 S.dl S.gen=50 S.count=1"
        << "md5 S S2 g50"
        << QStringList{"log MD5 verified, held until the new edition is complete Script", "updated",
                       "cache p1 g101 pen/00007_en.cache C=- T=T1 S=-",
                       "log New edition verified, its files replace the pen's once the cache file forgets "
                       "them",
                       "updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CheckingDownloadedMD5/held S=CheckingDownloadedMD5#1/held "
           "kept=1 cachewait=101 cache=C1,T1,S1";
    // The state after that rewrite was sent, shared by the next three rows.
    const QString cacheForgetting = fetching +
                                    "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.held "
                                    "C.dl C.gen=49 S=CheckingDownloadedMD5 S.held S.dl S.gen=50 "
                                    "cachewait=101 ";
    // While cachewait is set, a book check only reports an update.
    QTest::newRow("new edition: a check while the cache file is rewritten sends nothing")
        << cacheForgetting << "check" << QStringList{"updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CheckingDownloadedMD5/held S=CheckingDownloadedMD5/held "
           "kept=1 cachewait=101 cache=C1,T1,S1";
    // An ok answer carrying the awaited mark 101 starts the copies of the held container and
    // script. Each copy uses the generation of its own download, 49 and 50, while the description
    // stays held.
    QTest::newRow("new edition: the cache file forgot them, held files replace the pen's")
        << cacheForgetting << "cache ok g101"
        << QStringList{"log New edition verified, replacing its files on the pen",
                       "copy Container p0 g49 run/5/00007_en.ouf want=C2 src=ident",
                       "copy Script p0 g50 run/5/00007_en.script want=S2 src=ident", "updated"}
        << "D=CheckingDownloadedMD5/held T=Ready C=CopyingToPen S=CopyingToPen kept=1 cache=C1,T1,S1";
    // A failed rewrite abandons the edition: every held download is discarded and the title and
    // cover return to edition 1. The four files become Ready with fresh marks 101 to 104 in D, T,
    // C, S order.
    QTest::newRow("new edition: cache file not rewritten, abandoned, the pen's kept")
        << cacheForgetting << "cache fail g101"
        << QStringList{"log New edition 2 not available (the cache file could not be written), keeping "
                       "version 1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.ouf",
                       "discard run/5/00007_en.script",
                       "title Seven",
                       "cover pen/00007_en.png",
                       "progress 100",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=Ready@103 S=Ready@104 ready cache=C1,T1,S1";
    // Once the container is copied and read back as C2, only the description is left. It is copied
    // last with its held generation 48 and no expected MD5.
    QTest::newRow("new edition: files in place, description copied last")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl D.gen=48 C=CopyingToPen C.dl C.gen=49 S=Ready"
        << "copy C ok g49 readback=C2"
        << QStringList{"log Copy to pen successful, marked ready Container", "discard run/5/00007_en.ouf",
                       "copy Description p2 g48 run/5/00007_en.txt want=-", "updated"}
        << "D=CopyingToPen T=Ready C=Ready S=Ready kept=1 cache=C1,T1,S1";
    // The description's copy finishes the edition. The cache file is written with C2, T1 and - for
    // the script the new description drops, and the script is then deleted from the pen.
    QTest::newRow("new edition complete: in place, the dropped script removed")
        << readyOnPen + "cacheonpen=C1,T1,S1 ready edition:noscript D=CopyingToPen D.dl D.gen=48 C.calc=C2 "
                        "S=Unneeded"
        << "copy D ok g48"
        << QStringList{"log Copy to pen successful, marked ready Description",
                       "discard run/5/00007_en.txt",
                       "cache p1 g100 pen/00007_en.cache C=C2 T=T1 S=-",
                       "log Removing Script, which the book's description does not name",
                       "deletefile p1 g100 pen/00007_en.script",
                       "log New edition 2 in place",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Ready S=Unneeded ready cache=C1,T1,S1";
    // A file of the new edition missing from the server ends the whole edition. The held
    // description and script are discarded, and the book returns to edition 1 as ready.
    QTest::newRow("new edition's file not on the server: abandoned, the pen's kept")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=Requested C.gen=50 C.count=1 "
                      "S=CheckingDownloadedMD5 S.held S.dl"
        << "answer BookContainer NotFound g50"
        << QStringList{Broken,
                       "progress 100",
                       "log New edition 2 not available (Container is not on the server), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.script",
                       "title Seven",
                       "cover pen/00007_en.png",
                       "progress 100",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=Ready@103 S=Ready@104 ready cache=C1,T1,S1";
    // The third wrong MD5 gives up on the container. Giving up on a file of a new edition abandons
    // the edition just as a missing file does.
    QTest::newRow("new edition's file wrong three times: abandoned, the pen's kept")
        << fetching + "D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=3 "
                      "S=CheckingDownloadedMD5 S.held S.dl"
        << "md5 C Wrong g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log MD5 verification failed, giving up on Container",
                       Broken,
                       "progress 100",
                       "log New edition 2 not available (Container does not match its MD5), keeping version "
                       "1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.script",
                       "title Seven",
                       "cover pen/00007_en.png",
                       "progress 100",
                       "updated",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=Ready@103 S=Ready@104 ready cache=C1,T1,S1";

    // The edition came while a file of the pen's edition still waited for its answer; that
    // answer is stale once the edition is abandoned, so the file is checked or fetched anew.
    QTest::newRow("edition abandoned (not on the server): a pen file's pending MD5 check sent again")
        << "desc D=Ready D.pen T=Ready T.pen T.cached=T1 C=CheckingExistingMD5 C.pen C.gen=40 S=Ready S.pen "
           "S.cached=S1 edition D=CheckingDownloadedMD5 D.held D.dl C=Requested C.gen=50 C.count=1"
        << "answer BookContainer NotFound g50"
        << QStringList{Broken,
                       "progress 100",
                       "log New edition 2 not available (Container is not on the server), keeping version 1",
                       "discard run/5/00007_en.txt",
                       "title Seven",
                       "cover pen/00007_en.png",
                       "progress 100",
                       "log Sending md5 calculation request for Container",
                       "md5 Container p1 g105 pen/00007_en.ouf",
                       "updated"}
        << "D=Ready@101 T=Ready@102 C=CheckingExistingMD5@105 S=Ready@104";
    // The thumbnail check (mark 39) and script request (40) from before the edition are repeated
    // after it is abandoned. After the reset marks 101 to 104, the script request is sent with 105
    // and count #2, and the thumbnail check with 106.
    QTest::newRow("edition abandoned (wrong MD5): pending checks before and after it sent again")
        << "desc D=Ready D.pen T=CheckingExistingMD5 T.pen T.gen=39 C=Ready C.pen C.cached=C1 S=Requested "
           "S.gen=40 S.count=1 edition D=CheckingDownloadedMD5 D.held D.dl C=CheckingDownloadedMD5 C.dl "
           "C.gen=50 "
           "C.count=3 S=Requested S.gen=51 S.count=1"
        << "md5 C Wrong g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log MD5 verification failed, giving up on Container",
                       Broken,
                       "progress 100",
                       "log New edition 2 not available (Container does not match its MD5), keeping version "
                       "1",
                       "discard run/5/00007_en.txt",
                       "title Seven",
                       "progress 100",
                       "updated",
                       "log Sending network request for Script",
                       "BookScript p1 g105 00007_en.script want=S1",
                       "log Sending md5 calculation request for Thumbnail",
                       "md5 Thumbnail p2 g106 pen/00007_en.png",
                       Default,
                       "updated"}
        << "D=Ready@101 T=CheckingExistingMD5@106 C=Ready@103 S=Requested#2@105";
    // The thumbnail's pending copy lost its download when the edition's files were discarded. The
    // thumbnail is therefore requested again with mark 105 and its cached T1 as the wanted MD5.
    QTest::newRow("edition abandoned (server failing): a pending copy's file fetched again")
        << "desc D=Ready D.pen T=CopyingToPen T.dl T.gen=40 C=Ready C.pen C.cached=C1 S=Ready S.pen "
           "S.cached=S1 "
           "edition D=CheckingDownloadedMD5 D.held D.dl T=Ready T.pen C=Requested C.gen=50 C.count=3"
        << "answer BookContainer ConnectionFailed g50"
        << QStringList{Broken,
                       "progress 100",
                       "log New edition 2 not available (Container could not be downloaded), keeping version "
                       "1",
                       "discard run/5/00007_en.txt",
                       "discard run/5/00007_en.png",
                       "title Seven",
                       "progress 100",
                       Default,
                       "log Sending network request for Thumbnail",
                       "BookThumbnail p2 g105 00007_en.png want=T1",
                       "updated"}
        << "D=Ready@101 T=Requested#1@105 C=Ready@103 S=Ready@104";

    // ---- copies, the cache file, freed space ----
    QTest::newRow("thumbnail copied: picture shown, book complete, cache written")
        << "desc wanted D=Ready D.pen C=Ready C.pen C.cached=C1 S=Ready S.pen S.cached=S1 T=CopyingToPen "
           "T.dl "
           "T.gen=50"
        << "copy T ok g50 readback=T1"
        << QStringList{"log Copy to pen successful, marked ready Thumbnail",
                       "discard run/5/00007_en.png",
                       "cover pen/00007_en.png",
                       "cache p1 g100 pen/00007_en.cache C=C1 T=T1 S=S1",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Ready S=Ready ready";
    // A failed copy only suspends the file; nothing is retried until a spacefreed event.
    QTest::newRow("copy failed: waits for space")
        << "desc D=Ready T=Ready C=CopyingToPen C.dl C.gen=50 S=Ready"
        << "copy C fail g50" << QStringList{"log Copy to pen failed, book suspended Container"}
        << "D=Ready T=Ready C=CopyFailed S=Ready";
    // The result carries g50 while the container waits for g51, so it is ignored and its file
    // discarded. The container keeps waiting for the newer copy.
    QTest::newRow("copy of an earlier download: dropped")
        << "desc D=Ready T=Ready C=CopyingToPen C.dl C.gen=51 S=Ready"
        << "copy C ok g50 readback=C1"
        << QStringList{"log Dropping stale copy result for Container", "discard run/5/00007_en.ouf"}
        << "D=Ready T=Ready C=CopyingToPen S=Ready";
    // Each CopyFailed file is copied again. The description has no download record, so it goes
    // with generation 0 straight from run/, while the container reuses g50 and wants C1.
    QTest::newRow("space freed: every failed copy tried again")
        << "desc D=CopyFailed T=Ready C=CopyFailed C.dl C.gen=50 S=Ready"
        << "spacefreed"
        << QStringList{"log Space freed, retrying copying copying to pen Description",
                       "copy Description p0 g0 run/00007_en.txt want=-",
                       "log Space freed, retrying copying copying to pen Container",
                       "copy Container p0 g50 run/5/00007_en.ouf want=C1 src=ident"}
        << "D=CopyingToPen T=Ready C=CopyingToPen S=Ready";
    // A successful cache write for a ready wanted book emits the strike and records C1,T1,S1 as
    // the cache.
    QTest::newRow("cache file durable for a ready wanted book: struck")
        << readyOnPen + "wanted ready"
        << "cache ok" << QStringList{"strike"} << "D=Ready T=Ready C=Ready S=Ready ready cache=C1,T1,S1";
    // A failed write emits nothing and records no cache.
    QTest::newRow("cache file not written: nothing")
        << readyOnPen + "wanted ready"
        << "cache fail" << QStringList{} << "D=Ready T=Ready C=Ready S=Ready ready";

    // ---- retries and deletion ----
    QTest::newRow("retry due: same request, naming the MD5 known by now")
        << "desc D=Ready T=Requested T.gen=50 T.count=2 C=Ready S=Ready"
        << "retry BookThumbnail g50"
        << QStringList{"log Retrying network request for BookThumbnail",
                       "BookThumbnail p2 g50 00007_en.png want=T1"}
        << "D=Ready T=Requested#2 C=Ready S=Ready";
    // The retry carries g50 but the thumbnail's request is now 51, so nothing is sent.
    QTest::newRow("retry of a request since replaced: not sent")
        << "desc D=Ready T=Requested T.gen=51 T.count=2 C=Ready S=Ready"
        << "retry BookThumbnail g50" << QStringList{"log Dropping stale retry for Thumbnail"}
        << "D=Ready T=Requested#2 C=Ready S=Ready";
    // Deletion discards only the files downloaded but not yet on the pen, removes the book and
    // drops its requests. It then deletes the pen's copy under mark 101; the listed states stay as
    // they were.
    QTest::newRow("delete with work in flight: downloads removed, earlier work marked stale")
        << "desc D=Ready T=CheckingDownloadedMD5 T.dl C=CopyingToPen C.dl S=Requested"
        << "delete"
        << QStringList{"log Deleting book", "discard run/5/00007_en.png", "discard run/5/00007_en.ouf",
                       "remove", "drop requests", "delete p2 g101 pen"}
        << "D=Ready T=CheckingDownloadedMD5 C=CopyingToPen S=Requested";
    // Without the book the same removal runs, but there is nothing to discard and every file reads
    // as Unknown.
    QTest::newRow("delete of a book the library does not have")
        << "nobook"
        << "delete" << QStringList{"log Deleting book", "remove", "drop requests", "delete p2 g101 pen"}
        << "D=Unknown T=Unknown C=Unknown S=Unknown";
}
