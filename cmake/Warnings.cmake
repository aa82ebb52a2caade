# Every target of ours builds warning-free with these; CI (ONX_WERROR=ON) makes any warning an error.
option(ONX_WERROR "Treat compiler warnings as errors" OFF)

function(onx_warnings target)
  if(MSVC)
    # /utf-8: the sources hold "™", "°" and Chinese texts.
    target_compile_options(${target} PRIVATE /W4 /permissive- /utf-8 /Zc:__cplusplus $<$<BOOL:${ONX_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow $<$<BOOL:${ONX_WERROR}>:-Werror>)
  endif()
endfunction()
