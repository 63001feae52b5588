#pragma once
// The picture object of the Vocabulary Display: a bitmap put into its text at the caret.

#include "platform/richtext.h"
#include "ui/resources.h"

class ImageDataObject {
  public:
    // Inserts the picture at the control's caret.
    static void InsertBitmap(RichText *control, const RgbImage &picture);
};
