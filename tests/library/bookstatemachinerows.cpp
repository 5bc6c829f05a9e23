// Rows of the book state machine table (format in bookstatemachinetest.h): the book check,
// MD5 results and download answers.
#include "bookstatemachinetest.h"

#include <QtTest>

// Appends rows in the same four-value shape as the edition rows: start state, event, expected
// outputs in order, end state.
void addBookCheckRows()
{
    // Every file is on the pen in state New, with a description and no cached MD5s; rows append
    // cached values as they need them.
    const QString onPen = QStringLiteral("desc D=New T=New C=New S=New D.pen T.pen C.pen S.pen ");
    // All four files are ready on the pen, with cached MD5s for the thumbnail, container and
    // script.
    const QString readyOnPen =
        QStringLiteral("desc D=Ready D.pen T=Ready T.pen T.cached=T1 C=Ready C.pen C.cached=C1 S=Ready "
                       "S.pen S.cached=S1 ");

    // ---- the book check ----
    QTest::newRow("wanted book: description, thumbnail, container requested; script waits")
        << "D=Abscent T=Abscent C=Abscent S=Abscent wanted"
        << "check"
        << QStringList{"log Sending network request for Description",
                       "BookDescription p2 g101 00007_en.txt want=-",
                       "log Description absent, requested",
                       Default,
                       "log Sending network request for Thumbnail",
                       "BookThumbnail p2 g102 00007_en.png want=-",
                       "log Sending network request for Container",
                       "BookContainer p1 g103 00007_en.ouf want=-",
                       "updated"}
        << "D=Requested#1@101 T=Requested#1@102 C=Requested#1@103 S=Abscent";
    // The cached MD5s match the cache file on the pen (C1,T1,S1), so no file is read back. The
    // book is ready and struck at once, and only the description's version check is sent, under
    // mark 101.
    QTest::newRow("on the pen, cache matches: ready without MD5s, struck at once")
        << onPen + "T.cached=T1 C.cached=C1 S.cached=S1 cacheonpen=C1,T1,S1 wanted"
        << "check"
        << QStringList{"title Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Thumbnail ready",
                       "cover pen/00007_en.png",
                       "log Container ready",
                       "log Script ready",
                       "log Book ready!",
                       "strike",
                       "progress 100",
                       "updated"}
        << "D=Ready#1@101 T=Ready C=Ready S=Ready ready cache=C1,T1,S1";
    // Without a cache file on the pen the book is still ready, but the cache file is written first
    // and no strike follows. The strike comes only after a successful write, as the edition rows
    // show.
    QTest::newRow("on the pen, cache file outdated: rewritten, strike waits for it")
        << onPen + "T.cached=T1 C.cached=C1 S.cached=S1 wanted"
        << "check"
        << QStringList{"title Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Thumbnail ready",
                       "cover pen/00007_en.png",
                       "log Container ready",
                       "log Script ready",
                       "cache p1 g101 pen/00007_en.cache C=C1 T=T1 S=S1",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready#1@101 T=Ready C=Ready S=Ready ready";
    // With no cached MD5s, the thumbnail, container and script are each read back. The marks
    // follow the order of sending: 101 for the version check, then 102 to 104.
    QTest::newRow("on the pen without cache: three MD5 checks")
        << onPen << "check"
        << QStringList{"title Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Sending md5 calculation request for Thumbnail",
                       "md5 Thumbnail p2 g102 pen/00007_en.png",
                       Default,
                       "log Sending md5 calculation request for Container",
                       "md5 Container p1 g103 pen/00007_en.ouf",
                       "log Sending md5 calculation request for Script",
                       "md5 Script p1 g104 pen/00007_en.script",
                       "updated"}
        << "D=Ready#1@101 T=CheckingExistingMD5@102 C=CheckingExistingMD5@103 S=CheckingExistingMD5@104";
    // The cached container MD5 differs from the description's C1, so the container is fetched
    // again with C1 as the wanted MD5. The description names no script, so the script becomes
    // Unneeded.
    QTest::newRow("cached MD5 differs, no script: downloaded again, script unneeded")
        << "desc:noscript D=Ready D.pen T=Ready T.pen C=New C.pen C.cached=Wrong"
        << "check"
        << QStringList{"log Container cachedMD5 incorrect", "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1", "updated"}
        << "D=Ready T=Ready C=Requested#1@101 S=Unneeded";
    // The description on the pen names no script, so the script file is deleted and left Unneeded.
    // The cache on the pen, C1,T1,-, still matches.
    QTest::newRow("on the pen, a script its description does not name: removed")
        << "desc:noscript D=New D.pen=noscript T=New T.pen T.cached=T1 C=New C.pen C.cached=C1 S=New S.pen "
           "cacheonpen=C1,T1,-"
        << "check"
        << QStringList{"title Seven",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       "log Thumbnail ready",
                       "cover pen/00007_en.png",
                       "log Container ready",
                       "log Removing Script, which the book's description does not name",
                       "deletefile p1 g101 pen/00007_en.script",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready#1@101 T=Ready C=Ready S=Unneeded ready cache=C1,T1,-";
    // Without a readable description the title is empty. The script is marked Unneeded, but no
    // delete is sent for it.
    QTest::newRow("on the pen, description unreadable: the script is not removed")
        << "D=New D.pen T=Requested C=Requested S=New S.pen"
        << "check"
        << QStringList{"title ",
                       "log Description ready, version check requested",
                       "log Sending network request for Description",
                       "BookVersion p1 g101 00007_en.txt want=-",
                       Default,
                       "updated"}
        << "D=Ready#1@101 T=Requested C=Requested S=Unneeded";
    // The thumbnail's MD5 was computed as T1 before the expected value was known. The check now
    // compares it with the description and marks it ready in place.
    QTest::newRow("expected MD5 known now, pen file waited: ready in place")
        << "desc D=Ready D.pen T=WaitingServerMD5 T.pen T.calc=T1 C=Requested S=Requested"
        << "check"
        << QStringList{"log MD5 verified and marked ready for Thumbnail", "cover pen/00007_en.png", "updated",
                       "updated"}
        << "D=Ready T=Ready C=Requested S=Requested";
    // The same wait for a downloaded thumbnail ends in a copy under the download's own generation
    // 50.
    QTest::newRow("expected MD5 known now, download waited: copied")
        << "desc D=Ready D.pen T=WaitingServerMD5 T.dl T.calc=T1 T.gen=50 C=Requested S=Requested"
        << "check"
        << QStringList{"log MD5 verified, copying to pen Thumbnail",
                       "copy Thumbnail p0 g50 run/5/00007_en.png want=T1 src=ident", "updated", Default,
                       "updated"}
        << "D=Ready T=CopyingToPen C=Requested S=Requested";
    // A file given up after three requests is left alone by the check.
    QTest::newRow("given-up book keeps its broken picture")
        << "desc D=Ready T=Requested T.count=3 T.givenup C=Requested S=Requested"
        << "check" << QStringList{"updated"} << "D=Ready T=Requested#3/givenup C=Requested S=Requested";

    // ---- MD5 results ----
    QTest::newRow("pen file's MD5 matches: ready in place, book complete")
        << "desc D=Ready D.pen T=Ready T.pen T.cached=T1 S=Ready S.pen S.cached=S1 C=CheckingExistingMD5 "
           "C.pen C.gen=50"
        << "md5 C C1 g50"
        << QStringList{"log MD5 verified and marked ready for Container",
                       "updated",
                       "cache p1 g100 pen/00007_en.cache C=C1 T=T1 S=S1",
                       "log Book ready!",
                       "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Ready S=Ready ready";
    // A downloaded file whose MD5 matches is copied under the same generation as its check.
    QTest::newRow("download's MD5 matches: copied")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50"
        << "md5 C C1 g50"
        << QStringList{"log MD5 verified, copying to pen Container",
                       "copy Container p0 g50 run/5/00007_en.ouf want=C1 src=ident", "updated", "updated"}
        << "D=Ready T=Ready C=CopyingToPen S=Ready";
    // The first wrong MD5 discards the download and requests the file again under a new mark,
    // raising the count to 2.
    QTest::newRow("download's MD5 wrong: requested again")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=1"
        << "md5 C Wrong g50"
        << QStringList{"log MD5 verification failed, requesting Container",
                       "discard run/5/00007_en.ouf",
                       "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1",
                       "updated",
                       "updated"}
        << "D=Ready T=Ready C=Requested#2@101 S=Ready";
    // At a count of 3 a wrong MD5 ends the retries: the file stays Requested, marked given up.
    QTest::newRow("download's MD5 wrong after three requests: given up")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=3"
        << "md5 C Wrong g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log MD5 verification failed, giving up on Container",
                       Broken,
                       "progress 100",
                       "updated",
                       "updated"}
        << "D=Ready T=Ready C=Requested#3/givenup S=Ready";
    // Before the description is known there is no expected MD5, so the thumbnail waits in
    // WaitingServerMD5 until a later check.
    QTest::newRow("MD5 before the description: waits for the expected MD5")
        << "D=Requested T=CheckingExistingMD5 T.pen T.gen=50 C=Requested S=Abscent"
        << "md5 T T1 g50" << QStringList{"updated", Default, "updated"}
        << "D=Requested T=WaitingServerMD5 C=Requested S=Abscent";
    // A file that cannot be read has no MD5: it is fetched again instead of waiting for ever.
    QTest::newRow("pen file cannot be read: fetched again")
        << "desc D=Ready T=Ready S=Ready C=CheckingExistingMD5 C.pen C.gen=50"
        << "md5 C fail g50"
        << QStringList{"log Could not read Container on the pen, requesting it again",
                       "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1", "updated"}
        << "D=Ready T=Ready C=Requested#1@101 S=Ready";
    // An unreadable download is discarded and fetched again as a wrong MD5 would be, raising the
    // count to 2.
    QTest::newRow("download cannot be read: fetched again")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=1"
        << "md5 C fail g50"
        << QStringList{"log Could not read the downloaded Container, requesting it again",
                       "discard run/5/00007_en.ouf", "log Sending network request for Container",
                       "BookContainer p1 g101 00007_en.ouf want=C1", "updated"}
        << "D=Ready T=Ready C=Requested#2@101 S=Ready";
    // At a count of 3 an unreadable download is given up too.
    QTest::newRow("download cannot be read after three requests: given up")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=50 C.count=3"
        << "md5 C fail g50"
        << QStringList{"discard run/5/00007_en.ouf",
                       "log Could not read the downloaded Container, giving up on it", Broken, "progress 100",
                       "updated"}
        << "D=Ready T=Ready C=Requested#3/givenup S=Ready";
    // The result carries g50 while the check waits for 51, so it is dropped and its file
    // discarded.
    QTest::newRow("MD5 of an earlier download: dropped")
        << "desc D=Ready T=Ready S=Ready C=CheckingDownloadedMD5 C.dl C.gen=51"
        << "md5 C C1 g50"
        << QStringList{"log Dropping stale md5 result for Container", "discard run/5/00007_en.ouf"}
        << "D=Ready T=Ready C=CheckingDownloadedMD5 S=Ready";

    // ---- download answers ----
    QTest::newRow("description downloaded: read and copied")
        << "D=Requested D.gen=50 T=Requested C=Requested S=Abscent"
        << "answer BookDescription Success g50 body=ed1"
        << QStringList{"title Seven", "copy Description p0 g50 run/6/00007_en.txt want=-", "updated"}
        << "D=CopyingToPen T=Requested C=Requested S=Abscent";
    // A description body without a Name is refused. The file is discarded and a retry scheduled
    // under the same mark 50, raising the count to 2.
    QTest::newRow("downloaded description is none: refused, retried")
        << "D=Requested D.gen=50 D.count=1 T=Requested C=Requested S=Abscent"
        << "answer BookDescription Success g50 body=junk"
        << QStringList{"log Refusing downloaded description (no Name): run/6/00007_en.txt",
                       "discard run/6/00007_en.txt", Broken, "retry BookDescription g50", "updated"}
        << "D=Requested#2 T=Requested C=Requested S=Abscent";
    // A body that cannot be read is refused and retried the same way.
    QTest::newRow("downloaded description cannot be read: refused, retried")
        << "D=Requested D.gen=50 D.count=1 T=Requested C=Requested S=Abscent"
        << "answer BookDescription Success g50 body=gone"
        << QStringList{"log Refusing downloaded description (cannot be read): run/6/00007_en.txt",
                       "discard run/6/00007_en.txt", Broken, "retry BookDescription g50", "updated"}
        << "D=Requested#2 T=Requested C=Requested S=Abscent";
    // Without a digest in the answer, the downloaded thumbnail's MD5 is computed, under the
    // request's mark 50.
    QTest::newRow("thumbnail downloaded without digest: MD5 check")
        << "desc D=Ready T=Requested T.gen=50 C=Requested S=Requested"
        << "answer BookThumbnail Success g50"
        << QStringList{"log Sending md5 calculation request for Thumbnail",
                       "md5 Thumbnail p2 g50 run/6/00007_en.png", "updated"}
        << "D=Ready T=CheckingDownloadedMD5 C=Requested S=Requested";
    // A digest equal to the wanted C1 skips the MD5 check, and the copy starts at once from the
    // answer's file.
    QTest::newRow("container downloaded with its digest: copied at once")
        << "desc D=Ready T=Ready C=Requested C.gen=50 S=Ready"
        << "answer BookContainer Success g50 digest=C1"
        << QStringList{"log MD5 verified, copying to pen Container",
                       "copy Container p0 g50 run/6/00007_en.ouf want=C1 src=ident2", "updated", "updated"}
        << "D=Ready T=Ready C=CopyingToPen S=Ready";
    // NotFound gives up at once, even at a count of 1, with no retry.
    QTest::newRow("file not on the server: unavailable")
        << "desc D=Ready T=Ready C=Requested C.gen=50 C.count=1 S=Ready"
        << "answer BookContainer NotFound g50" << QStringList{Broken, "progress 100", "updated"}
        << "D=Ready T=Ready C=Unavailable#1/givenup S=Ready";
    // A failed connection schedules a retry under the same mark and raises the count to 2.
    QTest::newRow("failed download: retried after the interval")
        << "desc D=Ready T=Ready C=Requested C.gen=50 C.count=1 S=Ready"
        << "answer BookContainer ConnectionFailed g50"
        << QStringList{Broken, "retry BookContainer g50", "updated"}
        << "D=Ready T=Ready C=Requested#2 S=Ready";
    // At a count of 3 a failed connection gives up instead.
    QTest::newRow("failed download after three requests: given up")
        << "desc D=Ready T=Ready C=Requested C.gen=50 C.count=3 S=Ready"
        << "answer BookContainer ConnectionFailed g50" << QStringList{Broken, "progress 100", "updated"}
        << "D=Ready T=Ready C=Requested#3/givenup S=Ready";
    // A version check with no answer gives up on the check only; the description and the book stay
    // ready.
    QTest::newRow("version check unanswerable: description stays ready")
        << readyOnPen + "D.gen=50 D.count=1 ready"
        << "answer BookVersion NotFound g50" << QStringList{Broken, "progress 100", "updated"}
        << "D=Ready#1/givenup T=Ready C=Ready S=Ready ready";
    // A body of the same edition (ed1) verifies the version, and the downloaded description is
    // read and discarded; an ed2 body starts a new edition instead.
    QTest::newRow("same version: verified")
        << readyOnPen + "D.gen=50 ready"
        << "answer BookVersion Success g50 body=ed1"
        << QStringList{"title Seven", "log Book version verified", "discard run/6/00007_en.txt", "updated"}
        << "D=Ready T=Ready C=Ready S=Ready ready";
    // No file is requested, so the answer matches nothing and its downloaded file is discarded.
    QTest::newRow("answer to a request made before the book was deleted: dropped")
        << "D=Abscent T=Abscent C=Abscent S=Abscent"
        << "answer BookContainer Success g50"
        << QStringList{"log Dropping stale response for Container", "discard run/6/00007_en.ouf"}
        << "D=Abscent T=Abscent C=Abscent S=Abscent";
    // The thumbnail's mark is 102, not 50; a failed answer brings no file, so nothing is
    // discarded.
    QTest::newRow("failure answered to a request made before a reset: dropped")
        << onPen + "T.gen=102"
        << "answer BookThumbnail ConnectionFailed g50"
        << QStringList{"log Dropping stale response for Thumbnail"} << "D=New T=New C=New S=New";
    // An answer with no mark at all is dropped as stale, even while the thumbnail waits for one.
    QTest::newRow("answer without a request mark: dropped")
        << "desc D=Ready T=Requested C=Requested S=Requested"
        << "answer BookThumbnail Success g-"
        << QStringList{"log Dropping stale response for Thumbnail", "discard run/6/00007_en.png"}
        << "D=Ready T=Requested C=Requested S=Requested";
}
