-- gt.getHttp and gt.postHttp against a loopback back end: a JSON answer
-- reaches successFun as a table, a body that is not JSON reaches failFun as
-- text, a 404 calls neither, no answer reaches failFun with the request.
-- seconds: 1.5
-- expect-output: getHttp object ok
-- expect-output: getHttp broken ok
-- expect-output: postHttp echo ok
-- expect-output: postHttp without data ok
-- expect-output: getHttp unreachable ok

local base = os.getenv("FELT_TEST_HTTP")
assert(base, "FELT_TEST_HTTP names the back end")

local function never(what)
  return function() error(what .. " must not be called") end
end

gt.getHttp(base .. "/json/object", function(answer)
  assert(type(answer) == "table" and answer.code == "200", "decoded into a table")
  assert(answer.data.n == 5 and answer.data.name == "felt")
  print("getHttp object ok")
end, never("failFun of a JSON answer"))

gt.getHttp(base .. "/json/broken", never("successFun of a broken body"), function(body)
  assert(body == "not json", "failFun gets the raw body")
  print("getHttp broken ok")
end)

gt.getHttp(base .. "/json/missing", never("successFun of a 404"), never("failFun of a 404"))

gt.postHttp(base .. "/json/echo", function(answer)
  assert(answer.got.channel == 10049 and answer.got.list[2] == "b", "the body went out as JSON")
  assert(answer.contentType == "application/json")
  print("postHttp echo ok")
end, never("failFun of the echo"), {channel = 10049, list = {"a", "b"}})

gt.postHttp(base .. "/json/echo", function(answer)
  assert(answer.got == nil and answer.contentType == "application/json", "no body, still JSON")
  print("postHttp without data ok")
end)

-- Nothing listens on the discard port: a refused connection is no answer.
gt.getHttp("http://127.0.0.1:9/nothing", never("successFun without an answer"), function(request)
  assert(type(request) == "table" and request.readyState == 1 and request.status == 0, "the request object")
  print("getHttp unreachable ok")
end, 1)

-- Missing callbacks are allowed.
gt.getHttp(base .. "/json/object")
gt.postHttp(base .. "/json/echo", nil, nil, {x = 1})
