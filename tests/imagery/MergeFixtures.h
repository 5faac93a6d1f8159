#pragma once
// A picture window test for merges into a picture: every message is kept
// and answered 1 (OK), and merges copy the colours unchanged.
#include "core/ProgramSettings.h"
#include "tests/pictures/RenderFixtures.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace mergetest {

class MergePictureTest : public rendertest::PictureWindowTest {
protected:
    void SetUp() override {
        PictureWindowTest::SetUp();
        messages = std::make_unique<testsupport::MessageCapture>(1);
        programSettings().imagery.MergeContrast = 1.0f;
        programSettings().imagery.MergeBrightness = 1.0f;
    }
    void TearDown() override {
        messages.reset();
        PictureWindowTest::TearDown();
    }
    std::unique_ptr<testsupport::MessageCapture> messages;
};

} // namespace mergetest
