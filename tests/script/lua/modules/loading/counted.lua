loadCount = (loadCount or 0) + 1
return {count = loadCount}
