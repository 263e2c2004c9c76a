# Writes one text file as a C++ string constant. The text is split into raw
# string pieces below the compilers' literal length limits; joined they are the
# file's bytes exactly.
file(READ ${IN} text)
string(LENGTH "${text}" len)
set(body "")
set(pos 0)
set(chunk 4000)
while(pos LESS len)
  string(SUBSTRING "${text}" ${pos} ${chunk} piece)
  string(APPEND body "R\"orvo_embed(${piece})orvo_embed\"\n")
  math(EXPR pos "${pos} + ${chunk}")
endwhile()
if(body STREQUAL "")
  set(body "\"\"")
endif()
file(WRITE ${OUT} "// Generated from ${IN}\nnamespace ${NS} {\nextern const char* const ${IDENT};\nconst char* const ${IDENT} =\n${body};\n}\n")
