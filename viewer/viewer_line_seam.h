// For tests only; the program never calls it. After `blocksThatSucceed` more
// of the viewer's line blocks, the next allocation fails as if memory had run
// out, once; a negative count lets every allocation succeed.
#pragma once

void FailViewerLineAfter(int blocksThatSucceed);
