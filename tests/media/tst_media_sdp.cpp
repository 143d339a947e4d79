#include "media/media_sdp.h"
#include "test_main.h"

#include <QTest>

using namespace quorvex::media;

class TestMediaSdp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void placeholder() {}
};

QUORVEX_TEST_MAIN(TestMediaSdp)
#include "tst_media_sdp.moc"
