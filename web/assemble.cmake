# Puts a page together from the template index.html: the style and the page
# script inlined, and the program either named (SCRIPT, served beside the
# page) or inlined (INLINE, the one-file page, its wasm inside the script).
# The sender (LINK, its wasm inside) and its buttons (send.js) are inlined
# in both.
#   cmake -DWEB=web-folder -DOUT=page.html (-DSCRIPT=name.js | -DINLINE=file.js) -DLINK=link.js -P assemble.cmake
file(READ ${WEB}/index.html page)
file(READ ${WEB}/page.css style)
file(READ ${WEB}/page.js script)
if(DEFINED INLINE)
  file(READ ${INLINE} program)
  # Inside a <script> element only "</script" can end it early.
  string(FIND "${program}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "${INLINE} holds \"</script\": it cannot be inlined as it is")
  endif()
  set(program_element "<script>\n${program}\n</script>")
else()
  set(program_element "<script src=\"${SCRIPT}\"></script>")
endif()
string(REPLACE "<!-- style -->" "<style>\n${style}</style>" page "${page}")
string(REPLACE "<!-- program -->" "${program_element}" page "${page}")
string(REPLACE "<!-- page script -->" "<script>\n${script}</script>" page "${page}")
file(READ ${LINK} link)
file(READ ${WEB}/send.js send)
foreach(part link send)
  string(FIND "${${part}}" "</script" closing)
  if(NOT closing EQUAL -1)
    message(FATAL_ERROR "the ${part} script holds \"</script\": it cannot be inlined as it is")
  endif()
endforeach()
string(REPLACE "<!-- send script -->" "<script>\n${link}\n</script>\n<script>\n${send}</script>" page "${page}")
file(WRITE ${OUT} "${page}")
