#pragma once

// Registers the compiled-in pictures (":/pictures/<name>.png"). The resource data sits in a
// static library, so the program has to reference it once before loading any picture; calling
// this more than once is harmless.
void initPictures();
