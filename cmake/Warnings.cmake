# Every target of ours builds warning-free with these.
function(onx_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
