;;; dap_emacs.el --- Emacs with dap-mode as the debug adapter's client, in batch mode.
;; Opens T.TVR of the current folder, sets a breakpoint on line 8 and debugs it with
;; talvero --dap (the TALVERO environment variable), printing what a user would see:
;;   stopped: LINE              where the breakpoint stopped the run
;;   stepped: LINE              where a step from there stopped
;;   variable: NAME VALUE       each value file of the Variables scope
;;   exited: STATUS             once continued to its end
(require 'package)
(add-to-list 'package-directory-list "/usr/share/emacs/site-lisp/elpa")
(package-initialize)
(require 'dap-mode)
(require 'dap-ui)  ; holds the exception filters the session start asks for

(setq dap-auto-configure-features nil)
(defvar talvero-stopped nil)
(defvar talvero-exited nil)
(add-hook 'dap-stopped-hook (lambda (_session) (setq talvero-stopped t)))
(add-hook 'dap-terminated-hook (lambda (_session) (setq talvero-exited t)))
(dap-register-debug-provider "talvero" (lambda (conf) conf))

(defun talvero-wait-for (pred seconds)
  (let ((end (+ (float-time) seconds)))
    (while (and (not (funcall pred)) (< (float-time) end))
      (accept-process-output nil 0.05))
    (funcall pred)))

(defun talvero-stop-line ()
  "The line of the frame the run stopped in, once it has."
  (talvero-wait-for (lambda () (and talvero-stopped
                                    (dap--debug-session-active-frame (dap--cur-session))))
                    20)
  (let ((frame (dap--debug-session-active-frame (dap--cur-session))))
    (and frame (gethash "line" frame))))

(defun talvero-request (command args)
  "The body of the response to COMMAND, waited for."
  (let (body)
    (dap--send-message (dap--make-request command args)
                       (lambda (response) (setq body (or (gethash "body" response) 'none)))
                       (dap--cur-session))
    (talvero-wait-for (lambda () body) 20)
    body))

(find-file (expand-file-name "T.TVR"))
(goto-char (point-min))
(forward-line 7)
(dap-breakpoint-add)
(dap-debug (list :type "talvero" :request "launch" :name "T"
                 :program (expand-file-name "T.TVR") :cwd default-directory
                 :dap-server-path (list (getenv "TALVERO") "--dap")))
(princ (format "stopped: %s\n" (talvero-stop-line)))
(setq talvero-stopped nil)
(dap-next (dap--cur-session))
(princ (format "stepped: %s\n" (talvero-stop-line)))
(let* ((frame-id (gethash "id" (dap--debug-session-active-frame (dap--cur-session))))
       (scopes (gethash "scopes" (talvero-request "scopes" (list :frameId frame-id))))
       (variables (seq-find (lambda (s) (equal (gethash "name" s) "Variables")) scopes))
       (listed (talvero-request "variables" (list :variablesReference
                                                 (gethash "variablesReference" variables)))))
  (dolist (v (gethash "variables" listed))
    (princ (format "variable: %s %s\n" (gethash "name" v) (gethash "value" v)))))
(dap-breakpoint-delete-all)
(dap-continue (dap--cur-session) (dap--debug-session-thread-id (dap--cur-session)))
(talvero-wait-for (lambda () talvero-exited) 20)
(princ (format "exited: %s\n" talvero-exited))
(kill-emacs 0)
