-- Game id -> the module of its table view (a table with create(scene,
-- enterMsg) and destroy()). `felt-pack new table` makes a folder with one.
return {}
