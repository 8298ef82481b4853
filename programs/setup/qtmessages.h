// Qt's own messages ("This plugin does not support raise()", ...) are no business of the
// user at the terminal: they go to the transcript as {"event":"qt",...}, those from before
// the transcript opened once it is open, and nowhere when there is no transcript. A fatal
// message still reaches standard error, since the program ends with it.
#pragma once

// Installs the handler; call before the application object is made.
void RouteQtMessagesToTranscript();
// Writes the messages held back so far, once the transcript is open.
void FlushEarlyQtMessages();
