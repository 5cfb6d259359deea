# The text model: fonts, blocks, paragraphs and per-card contents. The font cache asks the
# display's font list for platform fonts; nothing more to link.
