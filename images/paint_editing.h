// Editing an image with the paint tools: making it editable (its representation becomes a paint
// surface over the picture as displayed), ending the editing (the painted pixels are stored as
// the image's data), and the selection commands the script commands and the edit menu use.
#pragma once

#include <cstdint>

class ZVImage;

bool ZVImageIsEditing(ZVImage *image);
// Refused for an image that references a file; true when it is being edited already.
bool ZVImageMakeEditable(ZVImage *image);
// Makes the image editable and gives the paint tools its last mouse position and the press.
bool ZVImageStartPainting(ZVImage *image, uint16_t button);
// Commits the selection and stores the painted pixels as the image's data.
void ZVImageEndPainting(ZVImage *image);
void ZVImageFlushPainting(ZVImage *image);

// While editing, commits the paint selection.
void ZVImageFinishEditing(ZVImage *image);
// While editing and dragging, ends the drag as a release would.
void ZVImageEndPaintDrag(ZVImage *image);
void ZVImageClearSelection(ZVImage *image);
void ZVImageSelectAll(ZVImage *image);
void ZVImageFlipSelection(ZVImage *image, bool horizontal);
// Angle 1-359, counter-clockwise.
void ZVImageRotateSelection(ZVImage *image, int32_t angle);
void ZVImagePasteImage(ZVImage *image, ZVImage *source);
// The image holding the paint selection, or none.
ZVImage *ZVImageGetSelectionImage();
// The image being edited: the one holding the selection, else the one last pressed with a
// paint tool while it is still being edited; none otherwise.
ZVImage *ZVImageGetEditedImage();

// Puts image data on the clipboard: while editing the selection (or the whole surface) as PNG,
// otherwise the image's stored data as it is. False when the clipboard could not be written.
bool ZVImageCopySelection(ZVImage *image);
bool ZVImageCutSelection(ZVImage *image);
// Pastes the clipboard's image as a floating selection; false without an image there.
bool ZVImagePasteFromClipboard(ZVImage *image);

// The image's timer steps of the marching ants; false when no selection is shown.
bool ZVImagePaintAntsStep(ZVImage *image);
