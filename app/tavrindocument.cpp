#include "tavrindocument.h"

CTavrinDocument::CTavrinDocument() = default;
CTavrinDocument::~CTavrinDocument() = default;
